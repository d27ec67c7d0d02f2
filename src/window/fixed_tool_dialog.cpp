#include "fixed_tool_dialog.h"

#include <QGuiApplication>
#include <QScreen>

FixedToolDialog::FixedToolDialog(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {}

void FixedToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen();
}

void FixedToolDialog::CenterOnScreen() {
    const QWidget* owner = parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
