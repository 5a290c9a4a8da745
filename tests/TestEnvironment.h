#pragma once

#include "ui/Dialogs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// A test's own working directory and configuration directory (XDG_CONFIG_HOME),
// both temporary, and the answers to message boxes and the open and save dialogs.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString workDir() const { return m_work.path(); }
    // Where description files live.
    QString descriptionDir() const;
    // The full path of the description file name.ini.
    QString descriptionFile(const QString& name) const;

    // The full path of name: an absolute name as it is, any other in the working
    // directory.
    QString filePath(const QString& name) const;
    // Writes bytes to a file under the working directory; returns its full path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // The bytes of a file named as writeFile names it; "<missing>" when it cannot
    // be opened, so that an absent file differs from an empty one.
    QByteArray readFile(const QString& name) const;
    // Makes a named pipe name, as writeFile names files; false when it cannot.
    bool makePipe(const QString& name) const;
    // Makes name a file of size bytes that takes no room on disk (sparse); false
    // when it cannot.
    bool writeSparseFile(const QString& name, qint64 size) const;
    // Writes a description file name.ini into the description directory.
    void writeDescription(const QString& name, const QByteArray& iniText) const;
    // The type list's home in the description directory; a "FileTypes.txt" written
    // into the working directory is used instead.
    QString typeListFile() const;
    // Writes the type list into its home.
    void writeTypeList(const QByteArray& bytes) const { writeFile(typeListFile(), bytes); }

    // Every message box shown, in order; each is answered with the next queued
    // answer, or OK / Yes when none is queued.
    QList<ShownMessage> messages;
    QList<MessageAnswer> answers;

    // The open dialog returns the next queued path ("" = cancel).
    QList<QString> openAnswers;
    // The save dialog likewise; the paths it suggested are kept in order.
    QList<QString> saveAnswers;
    QList<QString> suggestedSavePaths;

private:
    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QString m_previousWorkDir;
    QByteArray m_previousConfigHome;
};
