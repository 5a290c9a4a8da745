#pragma once

#include "core/file/DataFile.h"

#include <cstddef>
#include <QString>

// The program's message texts, kept together.
namespace QuorvelConst {

inline constexpr char kNoFileTypeSelected[] = "No file type has been selected";
inline constexpr char kRowsFormat[] = "%d Rows";
inline constexpr char kNoRecords[] = "No Records";
inline constexpr char kFilteredRowsFormat[] = "%L1 of %L2 Rows";
// While a large file's rows are still being counted, those counted are shown.
inline constexpr char kRowsSoFarFormat[] = "%L1 Rows so far";
inline constexpr char kCountingNotice[] =
    "Counting the rows: those counted so far are shown, and more follow. Cancel keeps "
    "these.";
inline constexpr char kCountCutShortNotice[] =
    "The rows were not all counted: only those counted by then are shown. Reload reads the "
    "whole file.";
inline constexpr char kRawViewCaptionFormat[] = "Raw view of %s";
inline constexpr char kNameAlreadyUsed[] =
    "The name you entered has already been used.\r\nPlease enter another.";
inline constexpr char kElementSkipped[] = "At least one element was skipped. Fix that first.";
inline constexpr char kFileSuccessfullyCreatedFormat[] = "%s file successfully created";
inline constexpr char kUnsavedChanges[] = "There are unsaved changes. Close anyway?";
// Short, so that the type box holds it; the notice says the rest.
inline constexpr char kGuessedTypeFormat[] = "%1 (guessed)";
inline constexpr char kGuessedTypeNotice[] =
    "The type was guessed from the file; \"Describe a New File Type\" saves it.";
inline constexpr char kNoSuchTypeFormat[] = "There is no file type named \"%1\".";
inline constexpr char kRecentFileGoneFormat[] =
    "%1 is no longer there. It has been taken off the recent files.";
inline constexpr char kNoRecentFiles[] = "No recent files";
inline constexpr char kOnlyFirstDroppedFormat[] =
    "%1 files were dropped; only the first, %2, is opened.";
inline constexpr char kNameMissing[] = "Enter a name for the file type first.";
inline constexpr char kDelimiterMissing[] =
    "Choose the delimiting character first: type it, or pick Tab or Space from the list.";
inline constexpr char kFileSuccessfullySavedFormat[] = "%s file successfully saved";
inline constexpr char kDiscardChanges[] = "There are unsaved changes. Discard them?";
inline constexpr char kDeleteTypeFormat[] = "Delete the file type %s and its description?";
inline constexpr char kReplaceTypeFormat[] = "A file type named %s already exists. Replace it?";
inline constexpr char kSampleHasNoRecords[] = "The file holds no records to describe.";
inline constexpr char kMoreElementsFormat[] =
    "Elements %1 to %2 are not listed here: they keep the captions they came with (the "
    "file's header line, or the type as saved).";

// What the window says of a file on screen that changed on disk since it was
// read, above the button that reads it again.
QString outdatedNotice(FileChange change);
// What the notice says of records written after the rows shown were sorted or
// filtered.
QString leftOutNotice(std::size_t records);
// records were written after the rows were sorted: those shown stand after the
// sorted ones until the rows are sorted again.
QString unsortedNotice(std::size_t records);
// What the main window says beside the record count about a file it has loaded:
// records with more fields than the type's columns, a delimiter found nowhere, a
// text cut short. Empty when there is nothing to say.
QString loadNotice(const LoadNotes& notes, std::size_t records, int columns,
                   const QString& delimiter);

// The record count as the label shows it: kRowsFormat with the number's digits
// grouped as the desktop's language groups them ("32,530 Rows").
QString rowsText(std::size_t rows);

// A delimiter as a person reads it: "Tab", "Space", or the character in quotes.
QString delimiterName(const QString& delimiter);

inline constexpr char kHelpTitle[] = "Quorvel Help";
// What the grid says while it shows no file.
inline constexpr char kStartHint[] =
    "To start, drop a data file here: it opens under the type its name names, or under a "
    "type guessed from it. Or choose a type under \"Select Type of File to Open\" and press "
    "\"Open a Specific File\". Ctrl+R lists the files opened last; Help says more.";

// What "Help" shows, its lines joined with CR LF: the first version's
// step-by-step text first, as it stands, then the rest of what the README says of using the
// window (splitting, the describer's newer parts, other ways to open a file,
// the keys, sorting, filtering and exporting, what the grid shows).
QString helpText();

} // namespace QuorvelConst
