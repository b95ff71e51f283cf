/*
 * Turns a skin file into the look of the running application. A file with the suffix ini may name
 * a Qt style and supplies colours through ReadSkinPalette(); any other file is read as a Qt style
 * sheet. Both ways start from the standard palette of the current style, so colours of an earlier
 * skin do not carry over. A QApplication must exist first.
 */
#include "app/ui/SkinEngine.h"

#include "platform/IniFile.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct RoleName {
    const char *name;
    QPalette::ColorRole role;
};

const RoleName kRoles[] = {
    {"Window", QPalette::Window},
    {"WindowText", QPalette::WindowText},
    {"Base", QPalette::Base},
    {"AlternateBase", QPalette::AlternateBase},
    {"Text", QPalette::Text},
    {"Button", QPalette::Button},
    {"ButtonText", QPalette::ButtonText},
    {"Highlight", QPalette::Highlight},
    {"HighlightedText", QPalette::HighlightedText},
    {"ToolTipBase", QPalette::ToolTipBase},
    {"ToolTipText", QPalette::ToolTipText},
    {"Link", QPalette::Link},
    {"BrightText", QPalette::BrightText},
    {"PlaceholderText", QPalette::PlaceholderText},
};

} // namespace

// Changes only the roles the file names, so palette must come in filled; false means that it was
// left untouched.
bool ReadSkinPalette(const QString &path, QPalette &palette)
{
    bool any = false;
    for (const RoleName &entry : kRoles) {
        const QColor color(
            ReadIniString(path, QStringLiteral("Palette"), QString::fromLatin1(entry.name), QString()).trimmed());
        // A missing key reads as an empty text, which makes an invalid colour, so the role keeps
        // what it had.
        if (!color.isValid())
            continue;
        palette.setColor(QPalette::All, entry.role, color);
        any = true;
    }
    if (any) {
        // Disabled texts: the text colour halfway to the window colour.
        const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
        const QColor window = palette.color(QPalette::Active, QPalette::Window);
        // Averaged per channel in whole numbers: text 0 on window 240 gives 120.
        const QColor muted((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                           (text.blue() + window.blue()) / 2);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, muted);
        // Disabled boxes in the window colour, as Qt's own palettes have them.
        palette.setColor(QPalette::Disabled, QPalette::Base, window);
    }
    return any;
}

bool ApplySkinFile(const QString &path, QString *error)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        if (error)
            *error = QStringLiteral("no application");
        return false;
    }
    if (QFileInfo(path).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0) {
        const QString styleName =
            ReadIniString(path, QStringLiteral("Style"), QStringLiteral("Name"), QString()).trimmed();
        // An unknown style name is skipped and the current style stays. setStyle() takes ownership
        // of the new one.
        if (!styleName.isEmpty() && QStyleFactory::keys().contains(styleName, Qt::CaseInsensitive))
            QApplication::setStyle(QStyleFactory::create(styleName));
        // Read after setStyle(), so colours the file leaves out suit the new style.
        QPalette palette = QApplication::style()->standardPalette();
        if (!ReadSkinPalette(path, palette)) {
            if (error)
                *error = QStringLiteral("no colours in ") + path;
            return false;
        }
        // A sheet left from an earlier skin would go on overriding the palette.
        app->setStyleSheet(QString());
        QApplication::setPalette(palette);
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    QPalette palette = QApplication::style()->standardPalette();
    // Replaces the colours of an earlier ini skin wherever the sheet sets none.
    QApplication::setPalette(palette);
    app->setStyleSheet(sheet);
    // Links take their colour from the palette, which a style sheet cannot
    // set. On a dark sheet (texts lighter than their window) the standard
    // blue is hard to read, so links get a light blue there.
    QWidget window;
    auto *label = new QLabel(&window);
    // Neither widget is ever shown; polishing applies the sheet to them, so that their palettes
    // hold the colours to compare.
    window.ensurePolished();
    label->ensurePolished();
    if (label->palette().color(QPalette::WindowText).lightness() >
        window.palette().color(QPalette::Window).lightness()) {
        palette.setColor(QPalette::Link, QColor(0x8c, 0xb8, 0xff));
        palette.setColor(QPalette::LinkVisited, QColor(0xc4, 0xa6, 0xff));
        QApplication::setPalette(palette);
    }
    return true;
}
