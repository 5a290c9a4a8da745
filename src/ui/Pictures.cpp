#include "ui/Pictures.h"

#include <algorithm>
#include <iterator>

// The pictures live in a static library, whose resources must be registered by
// hand before first use. Outside any namespace, as the registration requires.
static void registerResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(quorvel);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

struct Picture {
    const char* role;
    const char* themeName;
};

constexpr Picture kPictures[] = {
    {"open-file", "document-open"},
    {"view-raw", "text-x-generic"},
    {"describe-type", "document-new"},
    {"help", "help-contents"},
    {"about", "help-about"},
    {"save-changes", "document-save"},
    {"create-list", "view-list-details"},
};

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

} // namespace

namespace Pictures {

QIcon buttonPicture(const QString& role) {
    registerResources();
    const auto picture = std::find_if(std::begin(kPictures), std::end(kPictures),
                                      [&role](const Picture& p) { return role == p.role; });
    if (picture == std::end(kPictures))
        return {};
    QIcon drawn;
    for (int size : {16, 32})
        drawn.addFile(QStringLiteral(":/pictures/%1-%2.png").arg(role).arg(size),
                      QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(picture->themeName), drawn);
}

QIcon windowIcon() {
    registerResources();
    QIcon icon;
    for (int size : kIconSizes)
        icon.addFile(QStringLiteral(":/icons/quorvel-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace Pictures
