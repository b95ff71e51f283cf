#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QTableWidget;

// The in-place field chooser of an import window's column list (lvExcel): a
// press on a ticked row puts a box of the fields over the row's caption
// cell; leaving the box maps the row to the field chosen, unless another row
// is mapped to it already, which is refused
// ("您所选的数据库字段已经与EXCEL中其它字段对应！") with the box kept for another
// choice. A row that is not ticked has no mapping. The box's own drop-down
// list and a window coming in front (the refusal's message box) do not
// leave it; moving on to another control does.
class ColumnFieldChooser : public QObject
{
public:
    // The list's columns: the tick, the caption shown and the field stored.
    struct Columns {
        int tick;
        int caption;
        int field;
    };
    // The box (object name "cbbField") lives on the list's viewport.
    ColumnFieldChooser(QTableWidget *list, Columns columns);

    QComboBox *box() const { return m_box; }
    // The fields offered: a caption for each, with the value stored for it.
    void setFields(const QStringList &captions, const QStringList &values);

    bool isTicked(int row) const;
    QString caption(int row) const; // of the field mapped, empty when none
    QString field(int row) const;   // the value stored, empty when none

    // A press on the row (or its tick changed): the box for a ticked row,
    // the mapping dropped for another.
    void rowPressed(int row);
    // Leaving the box: the current row mapped to the field chosen, or refused.
    void leave();
    // Presses on ticked rows so far: none means the user mapped nothing.
    int presses() const { return m_presses; }
    void forgetPresses() { m_presses = 0; }
    // Hides the box, unticks every row and drops every mapping.
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMapping(int row, const QString &caption, const QString &field);

    QTableWidget *m_list;
    Columns m_columns;
    QComboBox *m_box;
    QStringList m_values; // parallel to the box's entries
    int m_presses = 0;
    bool m_leaving = false; // the box's focus loss is being handled
};
