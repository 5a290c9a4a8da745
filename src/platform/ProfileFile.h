#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// An INI file in the manner of the Windows profile functions: "[Section]" lines and
// "key=value" lines; sections and keys matched without regard to case, values
// single-line and read back up to 2047 characters, blanks around a value dropped,
// and a value wrapped in double quotes read without them. Reading a file that does
// not exist gives the defaults. Changes are kept in memory until updateFile(),
// which replaces the file atomically.
class ProfileFile {
public:
    // An empty path stands for a file that can be neither read nor written. A file
    // larger than kMostFileBytes is refused: throws PlatformError "Cannot open file ...".
    explicit ProfileFile(const QString& path);

    QString path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // Everything after the "=" as it stands; empty when the key is missing.
    QString readUntrimmedString(const QString& section, const QString& key) const;

    // Line breaks in value become blanks. Throws PlatformError "Unable to write to
    // ..." for text holding a NUL, which could not be read back; nothing changes.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void eraseSection(const QString& section);
    // Removes the key's line; nothing happens when it is missing.
    void deleteKey(const QString& section, const QString& key);

    // Throws PlatformError "Unable to write to ..." with the system's reason when
    // the file cannot be written.
    void updateFile();

    // A value as writeString stores it: every CR and LF a blank.
    static QString asOneLine(QString value);

    // Integer text as the profile functions take it: leading blanks, a sign, "$" or
    // "0x" for hexadecimal; false for anything else.
    static bool parseInteger(const QString& text, int* value);

    static constexpr int kMaxValueLength = 2047;
    // Descriptions hold a few hundred bytes; a file far larger is not one.
    static constexpr qint64 kMostFileBytes = qint64(1) << 20;

private:
    struct Section {
        qsizetype header; // line index of "[name]"
        qsizetype end;    // one past its last line
    };
    bool findSection(const QString& name, Section* section) const;
    qsizetype findKey(const Section& section, const QString& key) const;
    // The value as stored (blanks and quotes dropped, cut to the longest
    // value), or nothing when the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    QString m_path;
    QStringList m_lines;
    bool m_dirty = false;
};
