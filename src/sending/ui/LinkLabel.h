#pragma once

#include <QFocusEvent>
#include <QLabel>

// A label holding one link (the list actions "全选", "不选", "反选"). Tab or
// Shift+Tab onto it puts the keyboard focus straight on its link, so Enter
// follows the link at once, and the next Tab or Shift+Tab leaves it: the
// label is one stop, not two.
class LinkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLabel::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            QLabel::focusNextPrevChild(true); // selects the link
    }
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
