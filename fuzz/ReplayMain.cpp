// Runs a fuzz target over files and directories of inputs (its seed corpus and
// the findings kept as fixtures), as part of the ordinary test suite.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char* argv[]) {
    int run = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList files;
        const QString given = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo::exists(given))
            continue; // no findings kept for this target
        if (QFileInfo(given).isDir()) {
            QDirIterator it(given, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
        } else {
            files << given;
        }
        for (const QString& name : files) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(name));
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   std::size_t(bytes.size()));
            ++run;
        }
    }
    std::printf("%d inputs ran clean\n", run);
    return run > 0 ? 0 : 1;
}
