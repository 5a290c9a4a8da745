#pragma once

#include <QDialog>

// A modal window of the program: its title bar has the system menu and minimise
// only, and when it is first shown it moves to the centre of the screen and runs
// FormShow, whose failures go to the default error report.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    explicit FormDialog(QWidget* parent = nullptr);

protected:
    virtual void FormShow() {}
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
