#pragma once

#include <QLineEdit>

class QCalendarWidget;

// A date box that may stay empty: a text box for yyyy-MM-dd (or the
// locale's short format) with a calendar to pick from (the button at its
// end, or Alt+Down). Its text is what the editor reads; a text that is no
// date makes the column null.
class TDateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDateBox(QWidget *parent = nullptr);

    // Opens the calendar on the box's date (today when it holds none).
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCalendarWidget *m_calendar = nullptr;
};
