// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "language_ru.h"

#include "app/help_page.h"
#include "app/program_files.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace {

// Holds the Russian texts of the windows in one table and writes them over the captions a window
// was built with. ApplyLanguage() walks the table and hands each row of the wanted target to
// Apply(), which finds the object by name inside the window and sets its title, tooltip or
// caption. The windows must therefore have created and named their controls before the call.
// OpenHelp() is independent of the table and passes the help page to the desktop.
enum class Field { Caption, ToolTip };

// One text to write: which window, which object in it, and which of its properties. The same
// object name may occur under several targets, as "Label1" does, so a row is identified by target
// and name together.
struct Caption {
    // A LanguageTarget value, compared with the number given to ApplyLanguage().
    int target;
    const char* name;  // "" is the window itself (its title)
    const char* text;
    // The default lets caption rows leave out the fourth value; tooltip rows such as "Image1" name
    // it.
    Field field = Field::Caption;
};

// In the order they are set.
const Caption kCaptions[] = {
    {kMainWindowTarget, "mnuFile", "Файл"},
    {kMainWindowTarget, "mnuAct", "Действие"},
    {kMainWindowTarget, "mnuOpt", "Настройки"},
    {kMainWindowTarget, "mnuHelp", "Cправка"},  // a Latin C first
    {kMainWindowTarget, "mnuHlp", "Cправка"},
    {kMainWindowTarget, "mnuCD", "Сменить каталог..."},
    {kMainWindowTarget, "mnuOSF", "Открыть системную папку"},
    {kMainWindowTarget, "mnuND", "Подключить сетевой диск..."},
    {kMainWindowTarget, "mnuUND", "Отключить сетевой диск..."},
    {kMainWindowTarget, "mnuSL", "Лимит скорости..."},
    {kMainWindowTarget, "mnuQ", "Выход"},
    {kMainWindowTarget, "mnuDock", "Переключиться в Dock Mode"},
    {kMainWindowTarget, "mnuSTST", "Переключиться в стандартный режим"},
    {kMainWindowTarget, "mnuRep", "Посмотреть отчет"},
    {kMainWindowTarget, "mnuRef", "Обновить"},
    {kMainWindowTarget, "mnuS1", "Выделить файлы по маске"},
    {kMainWindowTarget, "mnuS2", "Снять выделение по маске"},
    {kMainWindowTarget, "mnuS3", "Инвертировать выделение"},
    {kMainWindowTarget, "mnuDele", "Удалить из списка"},
    {kMainWindowTarget, "mnuFI", "Информация о файле"},
    {kMainWindowTarget, "mnuMo", "Модули"},
    {kMainWindowTarget, "mnuOp1", "Сворачивать в трей"},
    {kMainWindowTarget, "mnuOp2", "Автоматически копировать из SendTo"},
    {kMainWindowTarget, "mnuOp3", "Поверх всех окон"},
    {kMainWindowTarget, "mnuOp4", "Автозакрытие после автостарта"},
    {kMainWindowTarget, "mnuDA", "Действие по умолчанию"},
    {kMainWindowTarget, "mnuo5_0", "Спрашивать"},
    {kMainWindowTarget, "mnuo5_2", "Перезаписать"},
    {kMainWindowTarget, "mnuo5_3", "Докачать"},
    {kMainWindowTarget, "mnuo5_4", "Пропустить"},
    {kMainWindowTarget, "mnuOp6", "Показывать скрытые и системные файлы"},
    {kMainWindowTarget, "mnuLDM", "Блокировать Dock Mode"},
    {kMainWindowTarget, "mnuST", "Ссылка в меню 'Отправить' (SendTo)"},
    {kMainWindowTarget, "mnuVer", "Проверять копию"},
    {kMainWindowTarget, "mnuAbout", "О программе..."},
    {kMainWindowTarget, "Command1", "Копировать"},
    {kMainWindowTarget, "Command2", "Добавить в список"},
    {kMainWindowTarget, "Label1", "В папку"},
    {kMainWindowTarget, "Image1", "Выберите папку", Field::ToolTip},
    {kMainWindowTarget, "Image3", "Открыть в Windows Explorer", Field::ToolTip},
    {kMainWindowTarget, "mnuCL", "Очистить список"},
    {kMainWindowTarget, "mnuRC", "Удалить выбранные"},
    {kMainWindowTarget, "mnuSBP", "Выделить по образцу"},
    {kMainWindowTarget, "mnuDBP", "Снять выделение по образцу"},

    {kChangeFolderTarget, "", "Сменить каталог"},
    {kChangeFolderTarget, "Label1", "Введите имя папки для быстрого перехода"},

    {kExistingTargetTarget, "", "Файл с таким именем уже присутствует в папке назначения"},
    {kExistingTargetTarget, "Label1", "Обнаружено совпадение файлов"},
    {kExistingTargetTarget, "Command1", "Перезаписать"},
    {kExistingTargetTarget, "Command2", "Докачать"},
    {kExistingTargetTarget, "Command3", "Пропустить"},
    {kExistingTargetTarget, "Command6", "Перезаписать все"},
    {kExistingTargetTarget, "Command5", "Докачать все"},
    {kExistingTargetTarget, "Command4", "Пропустить все"},

    {kAboutTarget, "", "О программе \"Ferrymax\""},
    {kAboutTarget, "Label1", "Ferrymax — копирование файлов с докачкой. Свободная программа."},
};

// Menus, actions, buttons and labels have no common base with a text setter, so the run-time type
// picks the call. An object of another type is left unchanged.
void SetCaption(QObject* object, const QString& text) {
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(text);
    }
}

void Apply(const Caption& c, QWidget* window) {
    const QString text = QString::fromUtf8(c.text);
    // Tested before the lookup because findChild() searches the descendants of the window and
    // never returns the window itself.
    if (*c.name == '\0') {
        window->setWindowTitle(text);
        return;
    }
    QObject* object = window->findChild<QObject*>(QString::fromLatin1(c.name));
    // A name the window does not have is skipped silently, so a mistyped row shows up only as a
    // caption that stays untranslated.
    if (!object) return;
    if (c.field == Field::ToolTip) {
        // Tooltips are set on widgets alone; a menu action named in a tooltip row would be passed
        // over.
        if (auto* widget = qobject_cast<QWidget*>(object)) widget->setToolTip(text);
    } else {
        SetCaption(object, text);
    }
}

}  // namespace

// With target 3 this sets the window title and "Label1" from the two kChangeFolderTarget rows; the
// "Label1" rows of the other targets do not match. A number without rows, such as 2, goes through
// the table without writing anything.
void ApplyLanguage(int target, QWidget* window) {
    if (!window) return;
    for (const Caption& c : kCaptions)
        if (c.target == target) Apply(c, window);
}

void OpenHelp(QObject* context, std::function<void(bool opened, const QString& page)> done) {
    // applicationDirPath() needs an existing application object, so one must be created before
    // this is called.
    const QString page = HelpPagePath(QCoreApplication::applicationDirPath());
    // done and page are captured by value because the callback may run after this function has
    // returned and its locals are gone.
    OpenHelpPage(page, context, [done, page](bool opened) { done(opened, page); });
}
