#pragma once

#include <functional>
#include <optional>
#include <QDialog>
#include <QString>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

// Every column of the grid in a list, in the order shown, each with a box
// ticked while it is shown; for files of hundreds of columns a filter box
// narrows the list to the captions holding its text. At least one box stays
// ticked: OK is refused while none is.
class ColumnsDialog : public QDialog {
    Q_OBJECT
public:
    struct Column {
        int column = 0;
        QString caption;
        bool hidden = false;
    };
    ColumnsDialog(QWidget* parent, const std::vector<Column>& columns);

    // By column: whether it is to be hidden.
    std::vector<bool> hidden() const;

    QLineEdit* filterBox() const { return m_filter; }
    QListWidget* list() const { return m_list; }
    QPushButton* showAllButton() const { return m_showAll; }
    QPushButton* okButton() const { return m_ok; }

    // Shows the dialog (or hands it to the hook); the columns to hide, or
    // nothing when the user cancels.
    static std::optional<std::vector<bool>> ask(QWidget* parent,
                                                const std::vector<Column>& columns);
    // Works the dialog in place of a user, as tests do; true for OK.
    static inline std::function<bool(ColumnsDialog&)> hook;

private:
    void filter(const QString& text);
    void ticksChanged();

    QLineEdit* m_filter;
    QListWidget* m_list;
    QPushButton* m_showAll;
    QPushButton* m_ok = nullptr;
    int m_columns = 0;
};
