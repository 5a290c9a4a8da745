/*
 * Keeps an INI file as a list of text lines and answers each read by searching them, with no
 * parsed copy beside them. Reads and edits find the section first, then the key within its range
 * of lines. Writing a key leaves the other lines as they are, comments included, and sets m_dirty;
 * updateFile() then writes out the whole list. Line indices from a search hold only until the next
 * insertion or removal.
 */
#include "platform/ProfileFile.h"

#include "platform/AtomicFile.h"
#include "platform/PlatformError.h"
#include "platform/TextLines.h"

#include <limits>
#include <QFile>

namespace {

QStringView stripBlanks(QStringView text) {
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

// Text after the first "]" is ignored, so "[ Main ] x" names Main, while "[Main" is no header.
bool sectionName(QStringView line, QStringView* name) {
    const QStringView t = stripBlanks(line);
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    *name = stripBlanks(t.sliced(1, close - 1));
    return true;
}

// Splits at the first "=", so "a = b=c" gives key a and value "b=c". Both results are views into
// line and must not outlive it.
bool keyOf(QStringView line, QStringView* key, QStringView* value) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = stripBlanks(line.first(eq));
    *value = stripBlanks(line.sliced(eq + 1));
    return true;
}

} // namespace

ProfileFile::ProfileFile(const QString& path) : m_path(path) {
    if (path.isEmpty() || !QFile::exists(path))
        return;
    std::optional<QByteArray> bytes;
    try {
        bytes = readSmallFile(path, kMostFileBytes);
    } catch (const PlatformError&) {
        // An unreadable description reads like a missing one: the defaults.
        return;
    }
    // No bytes means the size limit was passed; unlike an unreadable file, this does not pass for
    // an empty one.
    if (!bytes)
        throw PlatformError::cannotOpen(
            path, QStringLiteral("The file is larger than 1 MiB, too large for a description"));
    m_lines = decodeLines(*bytes);
}

// The first section of that name wins; its range runs to the next header or the end of the file.
bool ProfileFile::findSection(const QString& name, Section* section) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QStringView found;
        if (!sectionName(m_lines[i], &found) || found.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype end = i + 1;
        QStringView other;
        while (end < m_lines.size() && !sectionName(m_lines[end], &other))
            ++end;
        *section = {i, end};
        return true;
    }
    return false;
}

qsizetype ProfileFile::findKey(const Section& section, const QString& key) const {
    for (qsizetype i = section.header + 1; i < section.end; ++i) {
        QStringView k, v;
        if (keyOf(m_lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> ProfileFile::value(const QString& section, const QString& key) const {
    Section s;
    if (!findSection(section, &s))
        return std::nullopt;
    const qsizetype line = findKey(s, key);
    if (line < 0)
        return std::nullopt;
    QStringView k, value;
    keyOf(m_lines[line], &k, &value);
    // Only one pair of quotes goes, and the size check keeps a lone quote as it is. A value of ""
    // becomes an empty text, which still counts as present, so readString does not use its
    // fallback.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        value = value.sliced(1, value.size() - 2);
    return value.first(std::min<qsizetype>(value.size(), kMaxValueLength)).toString();
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

QString ProfileFile::readUntrimmedString(const QString& section, const QString& key) const {
    Section s;
    if (!findSection(section, &s))
        return {};
    const qsizetype line = findKey(s, key);
    if (line < 0)
        return {};
    // findKey matches only lines with a "=", so indexOf cannot give -1 here.
    return m_lines[line].sliced(m_lines[line].indexOf(u'=') + 1);
}

bool ProfileFile::parseInteger(const QString& text, int* value) {
    QStringView t = text;
    while (!t.isEmpty() && t.front().unicode() <= 32)
        t = t.sliced(1);
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.sliced(1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.sliced(1);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        t = t.sliced(2);
    }
    if (t.isEmpty())
        return false;
    // 64 bits wide, with a stop past 0xFFFFFFFF, so a long run of digits cannot overflow it.
    qint64 magnitude = 0;
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return false;
        if (digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFLL)
            return false;
    }
    qint64 result = negative ? -magnitude : magnitude;
    if (base == 16) {
        // Hexadecimal text spells the 32 bits themselves: $FFFFFFFF is -1.
        result = static_cast<qint32>(static_cast<quint32>(magnitude));
        // The sign applies to the signed result: -$FFFFFFFF is 1, and -$80000000 becomes
        // 2147483648, which the range check refuses.
        if (negative)
            result = -result;
    }
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return false;
    *value = int(result);
    return true;
}

// A CR LF pair becomes two blanks, not one.
QString ProfileFile::asOneLine(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

int ProfileFile::readInteger(const QString& section, const QString& key, int fallback) const {
    const std::optional<QString> text = value(section, key);
    int number;
    if (!text || !parseInteger(*text, &number))
        return fallback;
    return number;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    // The first NUL ends the text when the file is read: nothing after it would read back.
    const QChar nul(0);
    if (section.contains(nul) || key.contains(nul) || value.contains(nul))
        throw PlatformError::unableToWrite(m_path);
    const QString line = key + QLatin1Char('=') + asOneLine(value);
    m_dirty = true;
    Section s;
    if (!findSection(section, &s)) {
        // A blank line sets the new section apart, unless the file is empty or already ends in
        // one.
        if (!m_lines.isEmpty() && !m_lines.back().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const qsizetype existing = findKey(s, key);
    if (existing >= 0) {
        // The whole line is replaced, so blanks around the old "=" go and the key is spelled as
        // the caller gave it.
        m_lines[existing] = line;
        return;
    }
    // After the section's last non-blank line, so blank separators stay in place.
    qsizetype at = s.end;
    // With the header at 4, a key at 5, a blank at 6 and the next header at 7, at goes from 7 to
    // 6. The bound keeps the new line below the header when the section holds only blanks.
    while (at > s.header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void ProfileFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void ProfileFile::eraseSection(const QString& section) {
    Section s;
    // Each removal shifts the lines behind it, so the search starts over until no section of that
    // name is left.
    while (findSection(section, &s)) {
        m_lines.remove(s.header, s.end - s.header);
        m_dirty = true;
    }
}

void ProfileFile::deleteKey(const QString& section, const QString& key) {
    Section s;
    if (!findSection(section, &s))
        return;
    const qsizetype line = findKey(s, key);
    if (line < 0)
        return;
    m_lines.remove(line);
    m_dirty = true;
}

void ProfileFile::updateFile() {
    // Checked before m_dirty, so an empty path fails even when nothing changed.
    if (m_path.isEmpty())
        throw PlatformError::unableToWrite(m_path);
    if (!m_dirty)
        return;
    QByteArray bytes;
    for (const QString& line : m_lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    QString reason;
    if (!writeFileAtomically(m_path, bytes, &reason))
        throw PlatformError::unableToWrite(m_path, reason);
    // Cleared only after the write succeeded, so a failed update can be tried again.
    m_dirty = false;
}
