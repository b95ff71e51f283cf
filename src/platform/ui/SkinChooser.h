#pragma once

#include <QDialog>
#include <QList>
#include <QPalette>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class SkinChooser;
}

// The skin chooser: the list of skins by description, with a preview of the
// selected one on a few sample controls.
class SkinChooser : public QDialog
{
    Q_OBJECT
public:
    struct Choice {
        QString description;
        QString styleSheet; // what the preview shows: a style sheet ...
        bool usePalette = false;
        QPalette palette; // ... or palette colours
    };

    SkinChooser(const QList<Choice> &skins, int current, QWidget *parent = nullptr);
    ~SkinChooser() override;

    int selectedIndex() const;

    // Shows the chooser modally: the chosen index, or -1 when cancelled.
    static int choose(const QList<Choice> &skins, int current, QWidget *parent = nullptr);

private:
    void preview(int index);

    std::unique_ptr<Ui::SkinChooser> ui;
    QList<Choice> m_skins;
};
