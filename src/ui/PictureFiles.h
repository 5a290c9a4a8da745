#pragma once

#include <QString>

// Where the drawn pictures sit among the resources, and in which sizes: shared by
// the program, which loads them, and the tool that draws them.
namespace PictureFiles {

inline constexpr int kButtonSizes[] = {16, 32};
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

inline QString buttonPicture(const QString& role, int size) {
    return QStringLiteral("pictures/%1-%2.png").arg(role).arg(size);
}

inline QString windowIcon(int size) {
    return QStringLiteral("icons/quorvel-%1.png").arg(size);
}

} // namespace PictureFiles
