#pragma once

#include "app/ui/BaseFrm.h"
#include "sending/OptOut.h"

#include <memory>
#include <vector>

namespace Ui {
class TfrmOptOutList;
}

// "退订名单": the numbers that opted out, with the time and the reply; numbers
// can be added by hand, taken off, imported from and exported to a text file.
class TfrmOptOutList : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmOptOutList(QWidget *parent = nullptr);
    ~TfrmOptOutList() override;

    const std::vector<OptOutEntry> &entries() const { return m_entries; }
    void selectRows(const QList<int> &rows);

    // The commands, also for tests.
    void btnAddClick();
    void btnRemoveClick();
    void btnImportClick();
    void btnExportClick();

private:
    void reload();

    std::unique_ptr<Ui::TfrmOptOutList> ui;
    std::vector<OptOutEntry> m_entries;
};

void ShowOptOutList(QWidget *parent = nullptr);
