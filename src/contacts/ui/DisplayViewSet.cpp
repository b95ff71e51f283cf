#include "contacts/ui/DisplayViewSet.h"

#include "ui_DisplayViewSet.h"

#include "app/ui/MYNDM.h"
#include "contacts/DisplayViews.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

enum Column { ColCaption, ColViewRowId };

void addItem(QTreeWidget *list, const QString &caption, int viewRowId)
{
    auto *item = new QTreeWidgetItem(list, {caption.trimmed(), QString::number(viewRowId)});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void fill(QTreeWidget *list, const QList<ViewFieldItem> &items)
{
    for (const ViewFieldItem &field : items)
        addItem(list, field.caption, field.viewRowId);
}

void setUpList(QTreeWidget *list)
{
    list->setColumnHidden(ColViewRowId, true);
    list->header()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
}

// The selected item of a list, or its first one when none is selected;
// nullptr for an empty list.
QTreeWidgetItem *chosenItem(QTreeWidget *list)
{
    if (list->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem *item = list->currentItem();
    if (!item || !item->isSelected()) {
        item = list->topLevelItem(0);
        list->setCurrentItem(item);
    }
    return item;
}

// "＞" and "＜": the chosen item moves to the end of the other list.
void moveOne(QTreeWidget *from, QTreeWidget *to)
{
    QTreeWidgetItem *item = chosenItem(from);
    if (!item)
        return;
    addItem(to, item->text(ColCaption), item->text(ColViewRowId).toInt());
    delete item;
}

void moveAll(QTreeWidget *from, QTreeWidget *to)
{
    while (from->topLevelItemCount() > 0) {
        QTreeWidgetItem *item = from->takeTopLevelItem(0);
        addItem(to, item->text(ColCaption), item->text(ColViewRowId).toInt());
        delete item;
    }
}

// "上移" / "下移": the selected item swaps places with its neighbour and stays selected.
void moveBy(QTreeWidget *list, int step)
{
    QTreeWidgetItem *item = list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = list->indexOfTopLevelItem(item);
    const int target = row + step;
    if (target < 0 || target >= list->topLevelItemCount())
        return;
    QTreeWidgetItem *neighbour = list->topLevelItem(target);
    for (int column : {ColCaption, ColViewRowId}) {
        const QString text = item->text(column);
        item->setText(column, neighbour->text(column));
        neighbour->setText(column, text);
    }
    list->setCurrentItem(neighbour);
}

} // namespace

TfrmDisplayViewSet::TfrmDisplayViewSet(QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmDisplayViewSet>())
{
    ui->setupUi(this);
    removeBorderIcons();
    setUpList(ui->lvViewFieldlst);
    setUpList(ui->lvViewDisplyLst);

    connect(ui->cbbViewList, &QComboBox::currentTextChanged, this, &TfrmDisplayViewSet::LoadViewFields);
    connect(ui->btnAddToDisplayLst, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnAddToDisplayLstClick);
    connect(ui->btnAddToFieldLst, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnAddToFieldLstClick);
    connect(ui->lvViewFieldlst, &QTreeWidget::itemDoubleClicked, this, &TfrmDisplayViewSet::btnAddToDisplayLstClick);
    connect(ui->lvViewDisplyLst, &QTreeWidget::itemDoubleClicked, this, &TfrmDisplayViewSet::btnAddToFieldLstClick);
    connect(ui->btnAddAllToDisplayLst, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnAddAllToDisplayLstClick);
    connect(ui->btnAddAllToFieldLst, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnAddAllToFieldLstClick);
    connect(ui->btnMoveUp, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnMoveUpClick);
    connect(ui->btnMoveDown, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnMoveDownClick);
    connect(ui->btnAddView, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnAddViewClick);
    connect(ui->btnDeleteView, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnDeleteViewClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmDisplayViewSet::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadViewNames();
    LoadViewFields();
}

TfrmDisplayViewSet::~TfrmDisplayViewSet() = default;

QList<int> TfrmDisplayViewSet::rowIds(const QTreeWidget *list)
{
    QList<int> ids;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        ids.append(list->topLevelItem(row)->text(ColViewRowId).toInt());
    return ids;
}

void TfrmDisplayViewSet::LoadViewNames()
{
    QStringList names;
    try {
        names = ViewNames(DMMYN->ADOConnection());
    } catch (const DbError &e) {
        qDebug() << "view names:" << e.message();
    }
    {
        const QSignalBlocker quiet(ui->cbbViewList);
        ui->cbbViewList->clear();
        ui->cbbViewList->addItems(names);
        ui->cbbViewList->setCurrentIndex(-1);
    }
    ui->cbbViewList->setCurrentIndex(names.indexOf(CurrentViewName));
}

void TfrmDisplayViewSet::LoadViewFields()
{
    ui->lvViewFieldlst->clear();
    ui->lvViewDisplyLst->clear();
    const QString view = ui->cbbViewList->currentText();
    try {
        Database &db = DMMYN->ADOConnection();
        fill(ui->lvViewFieldlst, ViewFieldItems(db, view, false));
        fill(ui->lvViewDisplyLst, ViewFieldItems(db, view, true));
    } catch (const DbError &e) {
        qDebug() << "view fields:" << e.message();
    }
}

void TfrmDisplayViewSet::btnAddToDisplayLstClick()
{
    moveOne(ui->lvViewFieldlst, ui->lvViewDisplyLst);
}

void TfrmDisplayViewSet::btnAddToFieldLstClick()
{
    moveOne(ui->lvViewDisplyLst, ui->lvViewFieldlst);
}

void TfrmDisplayViewSet::btnAddAllToDisplayLstClick()
{
    moveAll(ui->lvViewFieldlst, ui->lvViewDisplyLst);
}

void TfrmDisplayViewSet::btnAddAllToFieldLstClick()
{
    moveAll(ui->lvViewDisplyLst, ui->lvViewFieldlst);
}

void TfrmDisplayViewSet::btnMoveUpClick()
{
    moveBy(ui->lvViewDisplyLst, -1);
}

void TfrmDisplayViewSet::btnMoveDownClick()
{
    moveBy(ui->lvViewDisplyLst, 1);
}

void TfrmDisplayViewSet::btnAddViewClick()
{
    QString name;
    if (!DMMYN->InputDialog().Execute(QStringLiteral("提示"), QStringLiteral("请输入显示列表名！"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    try {
        if (CreateView(DMMYN->ADOConnection(), name) != CreateViewResult::Created)
            return; // a name in use: nothing happens
    } catch (const DbError &e) {
        DMMYN->ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    ui->cbbViewList->addItem(name);
    ui->cbbViewList->setCurrentIndex(ui->cbbViewList->count() - 1);
}

void TfrmDisplayViewSet::btnDeleteViewClick()
{
    const QString view = ui->cbbViewList->currentText().trimmed();
    if (view == kDefaultViewName) {
        DMMYN->ShowMsgBox(kDefaultViewDeleteRefused, QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    if (DMMYN->ShowMsgBox(QStringLiteral("是否确定删除显示列表【") + view + QStringLiteral("】？"),
                          QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel) != mrOk)
        return;
    try {
        DeleteView(DMMYN->ADOConnection(), view);
    } catch (const DbError &e) {
        DMMYN->ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    ui->cbbViewList->removeItem(ui->cbbViewList->currentIndex());
    ui->cbbViewList->setCurrentIndex(0);
}

void TfrmDisplayViewSet::btnOKClick()
{
    const QString view = ui->cbbViewList->currentText();
    try {
        SaveViewOrder(DMMYN->ADOConnection(), view, rowIds(ui->lvViewFieldlst), rowIds(ui->lvViewDisplyLst));
    } catch (const DbError &e) {
        // Nothing was written: the dialog stays open with the lists as they are.
        DMMYN->ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    if (ui->chkDefaultView->isChecked()) {
        QString error;
        if (!WriteCurrentViewName(view, &error))
            DMMYN->ShowMsgBox(error, QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
    }
    accept();
}

bool ShowDisplayViewSet(QWidget *parent)
{
    auto *dialog = new TfrmDisplayViewSet(parent);
    return dialog->exec() == QDialog::Accepted;
}
