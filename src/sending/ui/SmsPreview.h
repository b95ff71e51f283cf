#pragma once

#include "app/ui/BaseFrm.h"

#include <QString>
#include <QStringList>

#include <memory>

class QTreeWidgetItem;
class RecipientList;

namespace Ui {
class TfrmSmsPreview;
}

// What a send will submit: for the first numbers of the mobile list, one row
// per number and page, each page as the gateway will receive it (a character
// the wire's GBK cannot carry shows as "?").
class TfrmSmsPreview : public TfrmBase
{
    Q_OBJECT

public:
    static constexpr int kPreviewNumbers = 100;

    explicit TfrmSmsPreview(QWidget *parent = nullptr);
    ~TfrmSmsPreview() override;

    // The first kPreviewNumbers entries of the list (ticked or not), each
    // with every page; sendTime is shown for a scheduled send.
    void fill(const RecipientList &mobiles, const QStringList &pages, const QString &sendTime);
    // One row per page of copies of their own: each page with its number
    // (and its own send time, shown instead of sendTime when not empty).
    struct CopyPage {
        QString number;
        QString page;
        QString sendTime;
    };
    void fillCopies(const QList<CopyPage> &pages, const QString &sendTime);
    // A line under the list (what the send takes); hidden when empty.
    void setNote(const QString &text);
    QString note() const;
    int rowCount() const;
    QString pageText(int row) const;
    // The characters of a row's page that GBK cannot carry (the row is shown in red).
    QStringList lostCharacters(int row) const;

private:
    QTreeWidgetItem *item(const QString &number, const QString &page, const QString &sendTime) const;
    void showItems(const QList<QTreeWidgetItem *> &items);
    void lvSmsClick();

    std::unique_ptr<Ui::TfrmSmsPreview> ui;
};

// Shows the filled preview modally and frees it; true after "发送[&O]".
bool ShowSmsPreview(TfrmSmsPreview *preview);
