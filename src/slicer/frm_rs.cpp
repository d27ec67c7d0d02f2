// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_rs.h"

#include "look/images.h"
#include "number_text.h"
#include "platform/file_api.h"
#include "range_copy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

namespace {

// The list control's limit on entries.
constexpr std::size_t kMaxParts = 32767;

const QString kNotFound = QStringLiteral("Файл не найден");
const QString kCopyFailed = QStringLiteral("Ошибка чтения файла");
const QString kNoPartSize = QStringLiteral("no part size");

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// The widest entry a range can make: every number in it has 19 digits.
constexpr std::int64_t kWidestFirst = std::int64_t(1) << 62;
constexpr std::int64_t kWidestSize = std::int64_t(1) << 62;

QString PartText(std::int64_t first, std::int64_t size) {
    return QStringLiteral("from ") + QString::number(first) + QStringLiteral(" to ") +
           QString::number(first + size - 1) + QStringLiteral(" with size ") +
           QString::number(size);
}

}  // namespace

FrmRs::FrmRs(const QString& commandLine, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRs"));
    setWindowTitle(QStringLiteral("Copy Part of file"));
    setWindowIcon(FerrymaxIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    PlaceControls();
    SetTabOrder();
    ConnectHandlers();
    // Filling the box raises its Change handler, as typing would; an empty command line
    // changes nothing and leaves the status line empty.
    Text1->setText(commandLine);
}

// The window's place follows from its size, which its layout gives it, and from the frame
// the window system puts around it; both are known once the window is about to show.
void FrmRs::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_) return;
    placed_ = true;
    PlaceOnScreenCentre();
}

// Centres the whole window, frame included, where the system has told its frame already;
// where it tells it only later, the window without its frame is centred.
void FrmRs::PlaceOnScreenCentre() {
    layout()->activate();
    const QRect frame = frameGeometry();
    move(screen()->availableGeometry().center() - (frame.center() - frame.topLeft()));
}

void FrmRs::BuildControls() {
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Label2 = MakeLabel(QStringLiteral("Label2"), QStringLiteral("Файл начинается с 1"), this);
    Label4 = MakeLabel(QStringLiteral("Label4"), QStringLiteral(" Делать часть с"), this);
    Label5 = MakeLabel(QStringLiteral("Label5"), QStringLiteral(" по"), this);
    Label6 = MakeLabel(QStringLiteral("Label6"), QString(), this);
    Label3 = MakeLabel(QStringLiteral("Label3"), QStringLiteral("Для ввода в HEX буква H"), this);
    Label1 = MakeLabel(QStringLiteral("Label1"), QString(), this);
    Label2->setEnabled(false);
    Label3->setEnabled(false);
    Label6->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    for (int i = 0; i < 2; ++i) {
        tent[i] = new QLineEdit(QStringLiteral("1"), this);
        tent[i]->setObjectName(QStringLiteral("tent") + QString::number(i));
    }
    Command3 = MakeButton(QStringLiteral("Command3"), QStringLiteral("Ok"), this);
    Command1 = MakeButton(QStringLiteral("Command1"), QStringLiteral("Очистить часть"), this);
    Command4 = MakeButton(QStringLiteral("Command4"), QStringLiteral("Очистить все части"), this);
    Command2 = MakeButton(QStringLiteral("Command2"), QStringLiteral("Начать деление"), this);
    QFont bold = Command2->font();
    bold.setBold(true);
    Command2->setFont(bold);
}

// The path box across the top, the part list at the left with the range entry beside it,
// the list commands below, the status line at the bottom. The layout fixes the window's
// size to what the controls need in the current font.
void FrmRs::PlaceControls() {
    auto* entry = new QVBoxLayout;
    entry->addWidget(Label2);
    entry->addSpacing(6);
    entry->addWidget(Label4);
    entry->addWidget(tent[0]);
    entry->addWidget(Label5);
    entry->addWidget(tent[1]);
    entry->addSpacing(4);
    entry->addWidget(Command3);
    entry->addWidget(Label6);
    entry->addStretch(1);
    entry->addWidget(Label3);

    auto* middle = new QHBoxLayout;
    List1->setMinimumSize(EntryListWidth(), 200);
    middle->addWidget(List1, 1);
    middle->addLayout(entry);

    auto* commands = new QHBoxLayout;
    commands->addWidget(Command1);
    commands->addWidget(Command4);
    commands->addStretch(1);
    commands->addWidget(Command2);

    auto* window = new QVBoxLayout(this);
    window->addWidget(Text1);
    window->addLayout(middle);
    window->addLayout(commands);
    window->addWidget(Label1);
    window->setSizeConstraint(QLayout::SetFixedSize);
    Text1->setMinimumWidth(440);
    Label1->setMinimumHeight(Label1->sizeHint().height() + 4);
}

// Wide enough for the widest entry beside a vertical scroll bar, so that an entry is never
// cut off, whatever its range: the entry as the list's style sizes it, the scroll bar and
// the list's frame.
int FrmRs::EntryListWidth() const {
    QStyleOptionViewItem entry;
    entry.initFrom(List1);
    entry.features = QStyleOptionViewItem::HasDisplay;
    entry.text = PartText(kWidestFirst, kWidestSize);
    QStyle* style = List1->style();
    const int item =
        style->sizeFromContents(QStyle::CT_ItemViewItem, &entry, QSize(), List1).width();
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, List1);
    return item + 2 * List1->spacing() + scrollBar + 2 * List1->frameWidth();
}

// Tab walks the window as it reads: the path, the part list, the range entry beside it
// and its "Ok", then the commands below from left to right.
void FrmRs::SetTabOrder() {
    QWidget* const order[] = {Text1,    List1,    tent[0],  tent[1],
                              Command3, Command1, Command4, Command2};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void FrmRs::ConnectHandlers() {
    connect(Text1, &QLineEdit::textChanged, this, &FrmRs::PathChanged);
    for (int i = 0; i < 2; ++i)
        connect(tent[i], &QLineEdit::textChanged, this, [this, i] { RangeChanged(i); });
    connect(Command3, &QPushButton::clicked, this, &FrmRs::AddPart);
    connect(Command1, &QPushButton::clicked, this, &FrmRs::RemoveSelectedPart);
    connect(Command4, &QPushButton::clicked, this, &FrmRs::RemoveAllParts);
    connect(Command2, &QPushButton::clicked, this, &FrmRs::StartSplitting);
}

void FrmRs::PathChanged(const QString& text) {
    // Only a regular file has a length to split: a folder, a pipe, a socket or a device
    // counts as not found (the platform refuses them without opening them). A link is
    // followed: the user named it.
    const std::int64_t size = platform::SizeOfName(text);
    if (size < 0) {
        sourceSize_ = -1;
        sourcePath_.clear();
        SetStatus(kNotFound);
        return;
    }
    sourceSize_ = size;
    sourcePath_ = text;
    SetStatus(QString::number(sourceSize_) + QStringLiteral(" байт"));
}

void FrmRs::RangeChanged(int index) {
    QLineEdit* box = tent[index];
    const QString text = box->text();
    if (text.endsWith(QLatin1Char('h'), Qt::CaseInsensitive)) {
        // The decimal text raises this handler again, and that call sets the size label.
        box->setText(QString::number(slicer::HexAtStart(text.chopped(1))));
        return;
    }
    if (slicer::NumberAtStart(text) <= 0) {
        Label6->setText(kNoPartSize);
        return;
    }
    Label6->setText(PartSizeText());
}

QString FrmRs::PartSizeText() const {
    const auto first = slicer::CompleteNumber(tent[0]->text());
    if (!first) return kNoPartSize;
    const auto size = slicer::WholeNumber(slicer::NumberAtStart(tent[1]->text()) - *first + 1);
    if (!size || *size < 1) return kNoPartSize;
    return QStringLiteral("Part size: ") + QString::number(*size);
}

void FrmRs::AddPart() {
    const auto first = slicer::WholeNumber(slicer::NumberAtStart(tent[0]->text()));
    const auto last = slicer::WholeNumber(slicer::NumberAtStart(tent[1]->text()));
    if (!first || !last || *first < 1 || *last < *first || parts_.size() >= kMaxParts) return;
    const Part part{*first, *last - *first + 1};
    parts_.push_back(part);
    List1->addItem(PartText(part.first, part.size));
    RefreshStatus();
}

void FrmRs::RemoveSelectedPart() {
    const int row = List1->currentRow();
    if (row >= 0 && List1->item(row)->isSelected()) {
        delete List1->takeItem(row);
        parts_.erase(parts_.begin() + row);
    }
    RefreshStatus();
}

void FrmRs::RemoveAllParts() {
    List1->clear();
    parts_.clear();
    RefreshStatus();
}

void FrmRs::RefreshStatus() {
    SetStatus(QString::number(sourceSize_) + QStringLiteral(" байт   ") +
              QString::number(parts_.size()) + QStringLiteral(" частей"));
}

void FrmRs::StartSplitting() {
    if (running_) return;
    if (sourceSize_ == -1) {
        SetStatus(kNotFound);
        return;
    }
    SetRunning(true);
    // The run works on its own copies of the list and the path (taken by value); the
    // buttons that could change the list or start another run are off until it ends.
    const bool copied = CopyParts(parts_, sourcePath_);
    SetRunning(false);
    if (!copied && !closing_) SetStatus(kCopyFailed);
}

bool FrmRs::CopyParts(std::vector<Part> parts, QString sourcePath) {
    platform::OpenResult source =
        platform::OpenFile(sourcePath, platform::Access::Read, platform::Sharing::DenyWrite,
                           platform::Disposition::OpenExisting);
    if (source.error != platform::kErrNone) return false;
    bool copied = true;
    const QString count = QString::number(parts.size());
    for (std::size_t i = 0; copied && i < parts.size(); ++i) {
        const QString number = QString::number(i + 1);
        SetStatus(QStringLiteral("Копировать блок с ") + number + QStringLiteral(" по ") + count);
        copied = YieldToWindow() &&
                 slicer::CopyRangeToFile(source.handle, parts[i].first - 1, parts[i].size,
                                         sourcePath + QStringLiteral(".block") + number,
                                         slicer::Metadata::New, [this] { return YieldToWindow(); });
    }
    platform::CloseFile(source.handle);
    return copied;
}

// Lets the window repaint and handle events; false once the window was closed meanwhile.
bool FrmRs::YieldToWindow() {
    QCoreApplication::processEvents();
    return !closing_;
}

void FrmRs::SetRunning(bool running) {
    running_ = running;
    if (running) closing_ = false;
    for (QPushButton* button : {Command1, Command2, Command3, Command4})
        button->setEnabled(!running);
}

void FrmRs::SetStatus(const QString& text) {
    Label1->setText(text);
}

// Esc closes the window, as it closes the main program's small windows.
void FrmRs::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmRs::closeEvent(QCloseEvent* event) {
    // Closing ends the program; a run in progress stops after its current piece, and the
    // part it was writing is not left half-made.
    if (running_) closing_ = true;
    event->accept();
}
