/*
 * Points process-wide state at a test's own temporary directories and answers dialogs from queues
 * the test fills. The constructor redirects the current directory, the environment variable and
 * the dialog handlers; the destructor undoes this, so the object must outlive the code under test.
 * The file helpers build their paths from those two directories.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

// The old directory and variable are read in the initialisers, before the body replaces them.
TestEnvironment::TestEnvironment()
    : m_previousWorkDir(QDir::currentPath()), m_previousConfigHome(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QDir::setCurrent(m_work.path());
    DialogSeams::setMessageHandler([this](const ShownMessage& message) {
        messages.append(message);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    });
    DialogSeams::setOpenFileHandler([this](const QString&) {
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    });
    DialogSeams::setSaveFileHandler([this](const QString& suggestedPath) {
        suggestedSavePaths.append(suggestedPath);
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    });
}

TestEnvironment::~TestEnvironment() {
    // The handlers capture this, so they must go before the queues they use are destroyed.
    DialogSeams::setMessageHandler({});
    DialogSeams::setOpenFileHandler({});
    DialogSeams::setSaveFileHandler({});
    // Leaves the temporary directory before m_work, destroyed after this body, removes it.
    QDir::setCurrent(m_previousWorkDir);
    qputenv("XDG_CONFIG_HOME", m_previousConfigHome);
}

QString TestEnvironment::descriptionDir() const {
    return m_config.path() + QStringLiteral("/quorvel");
}

QString TestEnvironment::descriptionFile(const QString& name) const {
    return descriptionDir() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QString TestEnvironment::typeListFile() const {
    return descriptionDir() + QStringLiteral("/FileTypes.txt");
}

QString TestEnvironment::filePath(const QString& name) const {
    // An absolute name passes through unchanged, which lets writeTypeList hand typeListFile() to
    // writeFile.
    return QDir(workDir()).filePath(name);
}

QString TestEnvironment::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString path = filePath(name);
    // A name such as "sub/a.txt" needs its directory first, as opening a file creates none.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}

QByteArray TestEnvironment::readFile(const QString& name) const {
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool TestEnvironment::makePipe(const QString& name) const {
    // mkfifo fails when the name already exists.
    return ::mkfifo(QFile::encodeName(filePath(name)).constData(), 0600) == 0;
}

bool TestEnvironment::writeSparseFile(const QString& name, qint64 size) const {
    QFile file(filePath(name));
    // Opening empties an existing file; resize then extends it without writing data.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

void TestEnvironment::writeDescription(const QString& name, const QByteArray& iniText) const {
    QDir().mkpath(descriptionDir());
    QFile file(descriptionFile(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(iniText) != iniText.size())
        qFatal("cannot write description %s", qPrintable(name));
}
