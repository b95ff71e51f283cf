#pragma once

class QObject;
class TFrmMain;

// Builds the phrase library into the program: the main window's "短语库管理"
// and "添加短语" commands, and the send windows' "打开短信库" and "保存到短信库"
// (and their worksheet loader for "号码导入" → "Excel导入").
QObject *CreatePhraseLibraryPart(TFrmMain &window);
void InstallPhraseLibraryAccess();
// The personalised message window: the toolbar's "个性短信", the menu's
// "发个性短信", the contact grid's "发送个性短信" and "个性短信", and the
// group popup's "发送个性短信". Register after the contact page.
QObject *CreatePersonalSmsPart(TFrmMain &window);
