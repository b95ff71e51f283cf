#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TAboutBox;
}

// The About box: product name, installed version and the maker's details.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(const QString &clientVersion, QWidget *parent = nullptr);
    ~TAboutBox() override;

private:
    std::unique_ptr<Ui::TAboutBox> ui;
};

// Shows the About box modally, with the installed version of the session
// (ClientVersion).
void ShowAboutBox(QWidget *parent = nullptr);
