// The INI reader and writer. Integer text is read as a plain reference reads it;
// after writes, erasures and a save, the file read back holds what the one in
// memory held, every value written reads back by the reading rules, and text
// holding a NUL is refused without a change.
#include "FuzzSupport.h"
#include "platform/PlatformError.h"
#include "platform/ProfileFile.h"

#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

// Leading characters up to code 32, a sign, "$" or "0x" for hexadecimal, then
// digits and nothing else; hexadecimal spells the 32 bits themselves.
std::optional<int> referenceInteger(QStringView text) {
    // Code 0 counts here too, so leading NULs are passed over. Blanks after the sign or after the
    // digits are not: they reach the digit loop and refuse the text.
    while (!text.isEmpty() && text.front().unicode() <= 32)
        text = text.sliced(1);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    int base = 10;
    // The sign is taken before the prefix, so "-$10" reads as -16 while "$-10" is refused at its
    // "-".
    if (text.startsWith(u'$') || text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.sliced(text.startsWith(u'$') ? 1 : 2);
    }
    std::string digits;
    for (const QChar c : text) {
        // The test for 128 has to come first, as isdigit and isxdigit are undefined for values
        // beyond an unsigned char.
        const bool digit = c.unicode() < 128 &&
                           (base == 16 ? std::isxdigit(c.unicode()) : std::isdigit(c.unicode()));
        if (!digit)
            return std::nullopt;
        digits += char(c.unicode());
    }
    if (digits.empty())
        return std::nullopt;
    // Leading zeros go before the length is measured, so a long "000000000012" still counts as two
    // digits. For text of zeros only, find_first_not_of gives npos and size() - 1 wins, which
    // leaves one "0".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // The limit also keeps std::stoull from throwing: ten decimal digits come to 9999999999 at
    // most, which fits 64 bits and is refused by the next test.
    if (digits.size() > (base == 16 ? 8u : 10u))
        return std::nullopt;
    const unsigned long long magnitude = std::stoull(digits, nullptr, base);
    if (magnitude > 0xFFFFFFFFull)
        return std::nullopt;
    // "$FFFFFFFF" becomes -1 here, while decimal 4294967295 keeps its value and fails the int
    // range below.
    long long value = base == 16 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude))
                                 : static_cast<long long>(magnitude);
    // Negating in long long cannot overflow: "-$80000000" becomes 2147483648, which the range test
    // then refuses.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// Spellings that differ only in case share one Entry, so the 25 pairs of these two lists come down
// to 12 entries.
const QStringList kSections{"General", "general", "ColNames", "COLNAMES", "X"};
const QStringList kKeys{"NumCols", "numcols", "Delimiter", "ElCaption1", "K"};
const QString kMissing = QStringLiteral("<missing>");

using Entry = std::pair<QString, QString>; // section and key, in lower case
Entry entryOf(const QString& section, const QString& key) {
    return {section.toLower(), key.toLower()};
}

void checkIntegers(FuzzedDataProvider& input) {
    const QString text = fuzzedText(input, 6);
    int parsed = 0;
    const bool ok = ProfileFile::parseInteger(text, &parsed);
    const std::optional<int> expected = referenceInteger(text);
    // The parsed number is compared only when the text was accepted; a refusal puts no demand on
    // it.
    FUZZ_CHECK(ok == expected.has_value() && (!ok || parsed == *expected),
               shown(text) + QStringLiteral(" gives %1 %2").arg(ok).arg(parsed));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    checkIntegers(input);

    const QString path = scratchDirectory() + QStringLiteral("/t.ini");
    writeScratchFile(path, QByteArray::fromStdString(input.ConsumeRandomLengthString(2000)));
    ProfileFile ini(path);
    // Holds only what the steps below wrote. Keys that came with the random starting file are not
    // in it and are compared only between memory and disk.
    std::map<Entry, QString> written;
    const int steps = input.ConsumeIntegralInRange(0, 12);
    for (int step = 0; step < steps; ++step) {
        const QString section = input.PickValueInArray(
            {kSections[0], kSections[1], kSections[2], kSections[3], kSections[4]});
        const QString key =
            input.PickValueInArray({kKeys[0], kKeys[1], kKeys[2], kKeys[3], kKeys[4]});
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const QString value = fuzzedText(input, 8);
            try {
                ini.writeString(section, key, value);
                FUZZ_CHECK(!value.contains(QChar(0)), shown(value));
                // Reached only when the write did not throw. After a refusal the entry keeps its
                // earlier expectation, so the final comparison also shows that the refused write
                // changed nothing.
                written[entryOf(section, key)] = profileValueBack(value);
            } catch (const PlatformError&) {
                FUZZ_CHECK(value.contains(QChar(0)), shown(value));
            }
            break;
        }
        case 1: {
            const int value = input.ConsumeIntegral<int>();
            ini.writeInteger(section, key, value);
            written[entryOf(section, key)] = QString::number(value);
            break;
        }
        case 2:
            ini.eraseSection(section);
            // The loop header has no increment because the body moves on: erase gives the iterator
            // after the removed entry.
            for (auto it = written.begin(); it != written.end();)
                it = it->first.first == section.toLower() ? written.erase(it) : std::next(it);
            break;
        default:
            // The file may hold the key again further down: its value is then unknown.
            ini.deleteKey(section, key);
            written.erase(entryOf(section, key));
            break;
        }
    }

    // Taken before the save. Spellings of one entry overwrite each other here, and each spelling
    // is later compared with the last one read, so they must agree.
    std::map<Entry, QString> inMemory;
    for (const QString& section : kSections) {
        for (const QString& key : kKeys)
            inMemory[entryOf(section, key)] = ini.readString(section, key, kMissing);
    }
    ini.updateFile();
    // A second object on the same path, so the values compared come from the saved file and not
    // from what ini holds.
    const ProfileFile back(path);
    for (const QString& section : kSections) {
        for (const QString& key : kKeys) {
            const Entry entry = entryOf(section, key);
            const QString value = back.readString(section, key, kMissing);
            FUZZ_CHECK(value == inMemory[entry], section + u'/' + key + QStringLiteral(": ") +
                                                     shown(value) + " / " + shown(inMemory[entry]));
            const auto expected = written.find(entry);
            FUZZ_CHECK(expected == written.end() || value == expected->second,
                       section + u'/' + key + QStringLiteral(": ") + shown(value) + " / " +
                           shown(expected->second));
        }
    }
    return 0;
}
