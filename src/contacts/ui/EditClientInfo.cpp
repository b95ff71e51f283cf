#include "contacts/ui/EditClientInfo.h"

#include "ui_EditClientInfo.h"

#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/GroupTree.h"
#include "contacts/NationalId.h"
#include "contacts/ui/DateBox.h"
#include "platform/db/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFocusEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

// The boxes of the basic columns on the first page.
const struct {
    const char *column;
    const char *control;
} kBasicControls[] = {
    {"ClientName", "edtClientName"},
    {"MobilePhone", "edtClientTel"},
    {"TelPhone", "edtClientPhone"},
    {"CompanyName", "edtCommpay"},
    {"Birthday", "edtBirthday"},
    {"IsCnCalendar", "chkIsCnCalendar"},
    {"Sex", "cbbSex"},
    {"ClientDept", "edtDept"},
    {"ClientDuty", "edtDuty"},
    {"ClientQQ", "edtQQ"},
    {"ClientMSN", "edtMSN"},
    {"ClientEmail", "edtEmail"},
    {"ClientAddress", "edtAddress"},
    {"Remark", "edtRemark"},
    {"ClientNationalID", "edtClientNationalID"},
    {"GroupID", "cbbGroupID"},
    {"CompanyPhone", "edtCompanyPhone"},
    {"CompanyFax", "edtCompanyFax"},
    {"CompanyEmail", "edtCompanyEmail"},
    {"CompanyWeb", "edtCompanyWeb"},
    {"CompanyAddress", "edtCompanyAddress"},
    {"CompanyPostalCode", "edtCompanyPostalCode"},
};

// The custom page's grid: two columns 235 apart, lines 28 apart.
constexpr int kCellWidth = 235;
constexpr int kLineHeight = 28;
constexpr int kBoxWidth = 130;
constexpr int kLabelWidth = 78;
constexpr int kCellGap = 10;

Database &db()
{
    return DMMYN->ADOConnection();
}

// A caption renamed longer than its place is cut short with "…" and
// shown in full as the tooltip, instead of running under the next box.
template<typename Control>
void fitCaption(Control *control, const QString &caption, int width)
{
    const QString shown = control->fontMetrics().elidedText(caption, Qt::ElideRight, width);
    control->setText(shown);
    control->setToolTip(shown == caption ? QString() : caption);
}

QString slotControlName(const CustomSlot &slot)
{
    return (slot.input == EditorInput::YesNo ? QStringLiteral("Chk") : QStringLiteral("edt")) + slot.name;
}

} // namespace

TfrmClientInfo::TfrmClientInfo(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmClientInfo>())
{
    ui->setupUi(this);
    removeBorderIcons();
    ui->cbbGroupID->hide();
    ui->edtClientNationalID->installEventFilter(this);
    connect(ui->cbbGroupName, &QComboBox::currentIndexChanged, ui->cbbGroupID, &QComboBox::setCurrentIndex);
    connect(ui->cbbGroupID, &QComboBox::currentIndexChanged, ui->cbbGroupName, &QComboBox::setCurrentIndex);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmClientInfo::btnSaveClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmClientInfo::btnCancelClick);
    LayoutCustomFields();
    LoadGroupChoices();
    // The first state, which an edit of a contact no longer there keeps.
    showInput(ClearedClientInput(m_groups));
    Saved = false;
}

TfrmClientInfo::~TfrmClientInfo()
{
    // The boxes outlive this part of the window; their last focus change
    // must not reach it.
    ui->edtClientNationalID->removeEventFilter(this);
}

void TfrmClientInfo::LayoutCustomFields()
{
    try {
        m_slots = EditorCustomSlots(db());
    } catch (const DbError &e) {
        qDebug() << "custom fields of the editor:" << e.message();
        m_slots.clear();
    }
    QWidget *panel = ui->pnlCustomFields;
    QWidget *previous = nullptr;
    int line = 0;
    for (int k = 0; k < m_slots.size(); ++k) {
        const CustomSlot &slot = m_slots.at(k);
        const int column = k % 2;
        const int left = 20 + kCellWidth * column;
        QWidget *box = nullptr;
        if (slot.input == EditorInput::YesNo) {
            auto *check = new QCheckBox(slot.caption, panel);
            const int indicator = check->sizeHint().width() - check->fontMetrics().horizontalAdvance(slot.caption);
            fitCaption(check, slot.caption, kCellWidth - kCellGap - indicator);
            check->move(left, 18 + kLineHeight * line);
            check->resize(check->sizeHint());
            box = check;
        } else {
            auto *label = new QLabel(panel);
            label->setObjectName(QStringLiteral("lbl") + slot.name);
            label->setGeometry(left, 18 + kLineHeight * line, kLabelWidth, 20);
            fitCaption(label, slot.caption + QLatin1Char(':'), kLabelWidth);
            auto *edit = slot.input == EditorInput::Date ? new TDateBox(panel) : new QLineEdit(panel);
            if (slot.input == EditorInput::Number)
                edit->setValidator(new QIntValidator(edit));
            edit->setGeometry(100 + kCellWidth * column, 15 + kLineHeight * line, kBoxWidth, 24);
            label->setBuddy(edit);
            box = edit;
        }
        box->setObjectName(slotControlName(slot));
        box->show();
        if (previous)
            QWidget::setTabOrder(previous, box);
        previous = box;
        if (column == 1)
            ++line;
    }
    const int lines = line + (m_slots.size() % 2);
    panel->resize(2 * kCellWidth + 20, 18 + kLineHeight * lines + 10);
}

void TfrmClientInfo::LoadGroupChoices()
{
    try {
        m_groups = ::LoadGroupChoices(db());
    } catch (const DbError &e) {
        qDebug() << "groups of the editor:" << e.message();
        m_groups = {GroupChoice{kUngroupedGroupId, kUngroupedGroupName}};
    }
    for (const GroupChoice &group : m_groups) {
        ui->cbbGroupName->addItem(group.name);
        ui->cbbGroupID->addItem(QString::number(group.id));
    }
    ui->cbbGroupName->setCurrentIndex(0);
}

QWidget *TfrmClientInfo::control(const QString &column) const
{
    for (const auto &basic : kBasicControls)
        if (column == QLatin1String(basic.column))
            return findChild<QWidget *>(QString::fromLatin1(basic.control));
    for (const CustomSlot &slot : m_slots)
        if (slot.name == column)
            return findChild<QWidget *>(slotControlName(slot));
    return nullptr;
}

ClientInput TfrmClientInfo::input() const
{
    // Slots the custom page does not show keep what was loaded or cleared.
    ClientInput input = m_hidden;
    for (const EditorColumn &column : EditorColumns()) {
        QWidget *box = control(column.name);
        if (auto *check = qobject_cast<QCheckBox *>(box))
            input.setTicked(column.name, check->isChecked());
        else if (auto *edit = qobject_cast<QLineEdit *>(box))
            input.setText(column.name, edit->text());
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            input.setText(column.name, combo->currentText());
    }
    return input;
}

void TfrmClientInfo::showInput(const ClientInput &input)
{
    m_hidden = input;
    for (const EditorColumn &column : EditorColumns()) {
        QWidget *box = control(column.name);
        if (auto *check = qobject_cast<QCheckBox *>(box))
            check->setChecked(input.ticked(column.name));
        else if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->setText(input.text(column.name));
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->setCurrentIndex(std::max(0, combo->findText(input.text(column.name))));
    }
}

void TfrmClientInfo::ClearInputs()
{
    showInput(ClearedClientInput(m_groups));
    ui->chkContinueAdd->setChecked(false);
}

void TfrmClientInfo::LoadClient()
{
    ClientInput loaded;
    try {
        if (!LoadClientInput(db(), ClientID, m_groups, &loaded))
            return; // the boxes keep their first state
    } catch (const DbError &e) {
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    showInput(loaded);
}

void TfrmClientInfo::FormShow()
{
    switch (Mode) {
    case ClientEditMode::Add:
        setWindowTitle(QStringLiteral("添加客户信息"));
        ClearInputs();
        break;
    case ClientEditMode::Edit:
        setWindowTitle(QStringLiteral("修改客户信息"));
        ui->chkContinueAdd->setEnabled(false);
        LoadClient();
        break;
    case ClientEditMode::Browse:
        setWindowTitle(QStringLiteral("浏览客户信息"));
        LoadClient();
        ui->btnSave->setEnabled(false);
        break;
    }
    ui->pgcClientInfo->setCurrentIndex(0);
    ui->edtClientName->setFocus();
}

bool TfrmClientInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The focus leaving for another box, not the window being left.
    if (watched == ui->edtClientNationalID && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edtClientNationalIDExit();
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmClientInfo::edtClientNationalIDExit()
{
    const NationalIdFacts facts = ReadNationalId(ui->edtClientNationalID->text());
    if (!facts.applies)
        return;
    if (facts.sexIndex > 0)
        ui->cbbSex->setCurrentIndex(facts.sexIndex);
    ui->edtBirthday->setText(facts.birthdayText);
    if (!facts.birthday.isValid()) {
        ShowMsgBox(kNationalIdFormatError, QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        ui->edtBirthday->clear();
    }
}

void TfrmClientInfo::focusColumn(const QString &column)
{
    // The group's visible box stands for the hidden one of its IDs.
    QWidget *box = column == QLatin1String("GroupID") ? ui->cbbGroupName : control(column);
    if (!box)
        return;
    ui->pgcClientInfo->setCurrentWidget(ui->tsBasicInfo->isAncestorOf(box) ? ui->tsBasicInfo : ui->tsCustomInfo);
    box->setFocus();
}

void TfrmClientInfo::btnSaveClick()
{
    if (Mode == ClientEditMode::Browse)
        return;
    const ClientInput typed = input();
    QString refusedColumn;
    const ClientSaveResult checked = CheckClientInput(typed, m_groups, &refusedColumn);
    if (checked != ClientSaveResult::Done) {
        ShowMsgBox(ClientSaveResultMessage(checked), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        focusColumn(refusedColumn);
        return;
    }
    for (SaveWarning warning : SaveWarnings(typed))
        if (ShowMsgBox(SaveWarningText(warning, typed) + QStringLiteral("\n\n是否仍然保存？"), QStringLiteral("提示"),
                       MsgKind::Confirmation, MsgButtons::OkCancel) != mrOk)
            return;
    ClientSaveResult result = ClientSaveResult::Done;
    try {
        result = SaveClient(db(), Mode, ClientID, typed, m_groups);
    } catch (const DbError &e) {
        // Nothing was written; the window stays open with the input.
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    if (result != ClientSaveResult::Done) {
        ShowMsgBox(ClientSaveResultMessage(result), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    ShowMsgBox(kClientSaved, QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
    Saved = true;
    if (ui->chkContinueAdd->isChecked()) {
        ClearInputs();
        ui->pgcClientInfo->setCurrentIndex(0);
        ui->edtClientName->setFocus();
        return;
    }
    accept();
}

void TfrmClientInfo::btnCancelClick()
{
    if (Saved)
        accept();
    else
        reject();
}

void TfrmClientInfo::done(int result)
{
    TfrmBase::done(Saved ? int(QDialog::Accepted) : result);
}

bool ShowClientInfo(qint64 clientId, ClientEditMode mode, QWidget *parent)
{
    auto *window = new TfrmClientInfo(parent);
    window->ClientID = clientId;
    window->Mode = mode;
    window->FormShow();
    return window->exec() == QDialog::Accepted;
}
