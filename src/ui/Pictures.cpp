/*
 * Builds icons from picture files compiled in as resources. Both public functions register the
 * resources first, then add one file per size, so that Qt can pick the size that fits. Buttons
 * prefer the desktop theme's icon and fall back on the drawn one; the window icon is the drawn one
 * alone.
 */
#include "ui/Pictures.h"

#include "ui/PictureFiles.h"

#include <algorithm>
#include <iterator>

// The pictures live in a static library, whose resources must be registered by
// hand before first use. Outside any namespace, as the registration requires.
static void registerResources() {
    // A local static runs the lambda once, on the first call; later calls cost next to nothing.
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

// The role also names the drawn files: "help" at size 16 is read from ":/pictures/help-16.png". A
// new role needs a row here and a file for each of kButtonSizes.
constexpr Picture kPictures[] = {
    {"open-file", "document-open"},
    {"view-raw", "text-x-generic"},
    {"describe-type", "document-new"},
    {"help", "help-contents"},
    {"about", "help-about"},
    {"save-changes", "document-save"},
    {"create-list", "view-list-details"},
};

} // namespace

namespace Pictures {

QIcon buttonPicture(const QString& role) {
    registerResources();
    const auto picture = std::find_if(std::begin(kPictures), std::end(kPictures),
                                      [&role](const Picture& p) { return role == p.role; });
    if (picture == std::end(kPictures))
        return {};
    QIcon drawn;
    for (int size : PictureFiles::kButtonSizes)
        drawn.addFile(QStringLiteral(":/") + PictureFiles::buttonPicture(role, size),
                      QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(picture->themeName), drawn);
}

QIcon windowIcon() {
    registerResources();
    QIcon icon;
    for (int size : PictureFiles::kIconSizes)
        icon.addFile(QStringLiteral(":/") + PictureFiles::windowIcon(size), QSize(size, size));
    return icon;
}

} // namespace Pictures
