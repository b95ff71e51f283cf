#include "templates/ui/AddSms.h"

#include "ui_AddSms.h"

#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/ui/GroupTreeView.h"
#include "platform/db/Database.h"
#include "templates/PhraseLibrary.h"

TfrmAddSms::TfrmAddSms(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmAddSms>())
{
    ui->setupUi(this);
    removeBorderIcons();
    m_groups = LoadGroupTree(DMMYN->ADOConnection(), GroupTable::Phrases);
    ShowGroupTree(ui->bsSkinTreeView1, m_groups);
    connect(ui->bsSkinMemo1, &QPlainTextEdit::textChanged, this,
            [this] { ui->lblDisplay->setText(PhraseLengthHint(ui->bsSkinMemo1->toPlainText())); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmAddSms::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmAddSms::~TfrmAddSms() = default;

void TfrmAddSms::selectNode(int nodeIndex)
{
    SetCurrentGroupNode(ui->bsSkinTreeView1, nodeIndex);
}

void TfrmAddSms::setText(const QString &text)
{
    ui->bsSkinMemo1->setPlainText(text);
}

QString TfrmAddSms::lengthHint() const
{
    return ui->lblDisplay->text();
}

void TfrmAddSms::btnOKClick()
{
    const int node = CurrentGroupNode(ui->bsSkinTreeView1, m_groups);
    // No group chosen, or the root: the phrase is filed as "未分组".
    const int groupId = node >= 0 && m_groups.node(node).depth >= 1 ? m_groups.node(node).groupId : kUngroupedGroupId;
    const QString text = ui->bsSkinMemo1->toPlainText();
    try {
        const PhraseResult result = AddPhrase(DMMYN->ADOConnection(), text, groupId);
        if (result != PhraseResult::Done) {
            ShowMsgBox(PhraseResultMessage(result, text), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
            return;
        }
    } catch (const DbError &e) {
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    m_filedGroup = groupId;
    accept();
}

bool ShowAddSms(QWidget *parent, int nodeIndex, int *groupId)
{
    // Kept past exec() for its answer (exec frees a dialog that deletes itself on close).
    auto dialog = std::make_unique<TfrmAddSms>(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (nodeIndex >= 0)
        dialog->selectNode(nodeIndex);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    if (groupId)
        *groupId = dialog->filedGroup();
    return true;
}
