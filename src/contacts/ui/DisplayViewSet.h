#pragma once

#include "app/ui/BaseFrm.h"

#include <QList>

#include <memory>

class QTreeWidget;

namespace Ui {
class TfrmDisplayViewSet;
}

// "显示列表设置": creates and deletes display views, chooses the columns a
// view shows and their order, and can make the view the current one.
class TfrmDisplayViewSet : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmDisplayViewSet(QWidget *parent = nullptr);
    ~TfrmDisplayViewSet() override;

    // The view row IDs of a list, top to bottom.
    static QList<int> rowIds(const QTreeWidget *list);

    // The handlers, also for tests.
    void LoadViewNames();
    void LoadViewFields();
    void btnAddToDisplayLstClick();
    void btnAddToFieldLstClick();
    void btnAddAllToDisplayLstClick();
    void btnAddAllToFieldLstClick();
    void btnMoveUpClick();
    void btnMoveDownClick();
    void btnAddViewClick();
    void btnDeleteViewClick();
    void btnOKClick();

private:
    std::unique_ptr<Ui::TfrmDisplayViewSet> ui;
};

// Creates the dialog, shows it modally and frees it; true when it closed with OK.
bool ShowDisplayViewSet(QWidget *parent = nullptr);
