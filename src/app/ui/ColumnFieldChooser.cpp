#include "app/ui/ColumnFieldChooser.h"

#include "app/ui/SharedDialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QTableWidget>

ColumnFieldChooser::ColumnFieldChooser(QTableWidget *list, Columns columns)
    : QObject(list), m_list(list), m_columns(columns), m_box(new QComboBox(list->viewport()))
{
    m_box->setObjectName(QStringLiteral("cbbField"));
    m_box->hide();
    m_box->installEventFilter(this);
    connect(m_box, qOverload<int>(&QComboBox::activated), this, [this] { m_list->setFocus(); });
}

void ColumnFieldChooser::setFields(const QStringList &captions, const QStringList &values)
{
    m_box->clear();
    m_box->addItems(captions);
    m_box->setCurrentIndex(captions.isEmpty() ? -1 : 0);
    m_values = values;
}

bool ColumnFieldChooser::isTicked(int row) const
{
    const QTableWidgetItem *item = m_list->item(row, m_columns.tick);
    return item && item->checkState() == Qt::Checked;
}

QString ColumnFieldChooser::caption(int row) const
{
    const QTableWidgetItem *item = m_list->item(row, m_columns.caption);
    return item ? item->text().trimmed() : QString();
}

QString ColumnFieldChooser::field(int row) const
{
    const QTableWidgetItem *item = m_list->item(row, m_columns.field);
    return item ? item->text() : QString();
}

void ColumnFieldChooser::setMapping(int row, const QString &caption, const QString &field)
{
    m_list->item(row, m_columns.caption)->setText(caption);
    m_list->item(row, m_columns.field)->setText(field);
}

void ColumnFieldChooser::rowPressed(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_list->selectRow(row);
    if (!isTicked(row)) {
        m_box->hide();
        setMapping(row, QString(), QString());
        return;
    }
    ++m_presses;
    m_box->setGeometry(m_list->visualRect(m_list->model()->index(row, m_columns.caption)));
    const int entry = m_box->findText(caption(row));
    m_box->setCurrentIndex(entry >= 0 ? entry : 0);
    m_box->show();
    m_box->setFocus();
}

void ColumnFieldChooser::leave()
{
    const int row = m_list->currentRow();
    if (m_box->count() == 0 || row < 0 || row >= m_list->rowCount())
        return;
    if (!isTicked(row)) {
        m_box->hide();
        return;
    }
    const QString chosen = m_box->currentText().trimmed();
    for (int other = 0; other < m_list->rowCount(); ++other)
        if (other != row && caption(other) == chosen) {
            ShowMsgBox(QStringLiteral("您所选的数据库字段已经与EXCEL中其它字段对应！"), QStringLiteral("提示"),
                       MsgKind::Information, MsgButtons::OK);
            return; // the box stays for another choice
        }
    setMapping(row, chosen, m_values.value(m_box->currentIndex()));
    m_box->hide();
}

void ColumnFieldChooser::clear()
{
    m_box->hide();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        m_list->item(row, m_columns.tick)->setCheckState(Qt::Unchecked);
        setMapping(row, QString(), QString());
    }
}

bool ColumnFieldChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::FocusOut && m_box->isVisible() && !m_leaving) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            const QScopedValueRollback<bool> leaving(m_leaving, true);
            leave();
        }
    }
    return QObject::eventFilter(watched, event);
}
