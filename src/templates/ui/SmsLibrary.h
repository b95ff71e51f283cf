#pragma once

#include "app/ui/BaseFrm.h"
#include "contacts/GroupTree.h"
#include "templates/PhraseLibrary.h"

#include <memory>
#include <vector>

namespace Ui {
class TfrmSmsLibrary;
}

// "短语库管理": the phrase groups and the phrases of the chosen group. In
// manage mode (0) it adds, deletes and exports phrases and groups; in choose
// mode (1) "确定" hands the memo's text back to the send window that opened it.
class TfrmSmsLibrary : public TfrmBase
{
    Q_OBJECT

public:
    enum Mode { Manage = 0, Choose = 1 };
    explicit TfrmSmsLibrary(int mode, QWidget *parent = nullptr);
    ~TfrmSmsLibrary() override;

    // The text "确定" returned (trimmed memo text).
    QString chosenText() const { return m_chosenText; }
    // The phrases the grid shows, and their group.
    const std::vector<Phrase> &shownPhrases() const { return m_phrases; }
    int shownGroup() const { return m_shownGroup; }
    const GroupTree &groups() const { return m_groups; }

    // The commands, also for tests.
    void selectNode(int nodeIndex); // as a click on the tree
    void tvGroupClick();
    void bsSkinDBGrid1Click(int row);
    void btnOKClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnOutClick();
    void mniAddGroupClick();
    void mniDelGroupClick();

private:
    void LoadGroupTree();
    void showPhrases(int groupId);
    int selectedNode() const;

    std::unique_ptr<Ui::TfrmSmsLibrary> ui;
    int m_mode;
    GroupTree m_groups;
    std::vector<Phrase> m_phrases;
    int m_shownGroup = kRootGroupId;
    QString m_chosenText;
};

// Opens the library modally; in choose mode a confirmed close puts the chosen
// text into *text and returns true.
bool ShowSmsLibrary(int mode, QString *text = nullptr, QWidget *parent = nullptr);
