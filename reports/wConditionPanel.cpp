/*
 * Builds the one-line input panels for a report's query conditions and picks the panel class for
 * each condition kind. TConditionPanel lays out the caption, and subclasses add their inputs with
 * placeInput, which also makes the last placed input the caption's buddy. The form later shifts
 * every input sideways through SetInputLeft so that captions of different widths line up. Each
 * subclass turns its widgets into a typed TConditionValue in Value and a printable text in
 * DisplayValue, and getConditionStatement passes that value, with the current connection's
 * dialect, to ConditionStatement. The select and list panels take their key from a picker that the
 * concrete subclass's constructor hands in after the base has made the widgets, and CreatePanel
 * maps a kind to a registered class or falls back to a disabled not-installed panel.
 */
#include "wConditionPanel.h"

#include "uTConditionPanelManager.h"
#include "uTReportTemplate.h"
#include "uTSafeTextDocument.h"
#include "uTvxEngine.h"
#include "wBasePickers.h"
#include "wTvxSelectObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <algorithm>

namespace {
// Every panel is this high, and inputs keep kInputTop free above and below, so an input is 25 - 2
// * 3 = 19 pixels high.
constexpr int kPanelHeight = 25;
// This is the lowest x of the inputs' column. SetInputLeft never goes left of it, so short
// captions still leave this much room.
constexpr int kInputLeft = 80;
constexpr int kInputTop = 3;
constexpr int kInputWidth = 100;
constexpr int kCodeWidth = 50;
constexpr int kButtonWidth = 23;
constexpr int kNameWidth = 200;
constexpr int kGap = 5;
constexpr int kCaptionLeft = 8;

// M and d have no leading zero, so a month or day below ten prints as one digit.
QString longDate(const QDate &date)
{
    // The report prints dates the Chinese way whatever the desktop's language is.
    return QLocale(QLocale::Chinese, QLocale::China).toString(date, QStringLiteral("yyyy年M月d日"));
}
} // namespace

// ---------------------------------------------------------------- TConditionPanel

TConditionPanel::TConditionPanel(const TConditionInfo &info, QWidget *owner)
    : QFrame(owner), m_info(info), m_inputLeft(kInputLeft)
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kPanelHeight);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblCaption"));
    // This runs after m_inputLeft is initialised, because the label's width is taken from it.
    SetConditionInfo(info);
}

int TConditionPanel::CaptionRoom() const
{
    // The room is the left margin plus the caption's natural width plus the gap: a caption 90 wide
    // needs 8 + 90 + 5 = 103.
    return kCaptionLeft + m_label->sizeHint().width() + kGap;
}

void TConditionPanel::SetInputLeft(int left)
{
    // The value is clamped so the column never goes left of 80. With the 103 above, dx is 23, and
    // every input moves 23 to the right.
    left = std::max(left, kInputLeft);
    const int dx = left - m_inputLeft;
    if (dx == 0)
        return;
    // Only direct children move, so the edit inside a date edit or combo keeps its place in its
    // parent. Every input, including the date panel's check box, keeps its offset from the column.
    for (QWidget *input : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (input != m_label)
            input->move(input->x() + dx, input->y());
    // The label gets exactly the room between the margin and the gap, which is 103 - 8 - 5 = 90 in
    // the example.
    m_inputLeft = left;
    m_label->resize(left - kCaptionLeft - kGap, m_label->height());
}

TConditionPanel::~TConditionPanel() = default;

void TConditionPanel::SetConditionInfo(const TConditionInfo &info)
{
    m_info = info;
    // Plain text, so a caption is never read as rich-text markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(info.caption);
    m_label->setToolTip(PlainToolTip(info.caption));
    // The caption is shown whole: the form moves the inputs on past the widest one.
    const int high = m_label->sizeHint().height();
    // The label is centred vertically: a label 17 high sits at (25 - 17) / 2 = 4. Its width is at
    // least the room before the inputs' column, and wider if the caption needs it.
    m_label->setGeometry(kCaptionLeft, (kPanelHeight - high) / 2, std::max(m_inputLeft - kCaptionLeft - kGap, m_label->sizeHint().width()), high);
    // A condition that must be given is told by the colour of its caption.
    QPalette p = m_label->palette();
    // An optional condition takes the panel's own text colour, so resetting the info with required
    // off brings the normal colour back.
    p.setColor(QPalette::WindowText, info.required ? QColor(Qt::blue) : palette().color(QPalette::WindowText));
    m_label->setPalette(p);
}

void TConditionPanel::placeInput(QWidget *input, int width, int dx, int dy)
{
    // dx and dy are offsets from the column and from the default top.
    input->setGeometry(m_inputLeft + dx, kInputTop + dy, width, kPanelHeight - 2 * kInputTop);
    // Each call replaces the buddy, so the caption's mnemonic focuses whichever input was placed
    // last.
    m_label->setBuddy(input);
}

TSqlFragment TConditionPanel::getConditionStatement(int type, const QString &paramPrefix) const
{
    const TvxEngine *engine = TvxEngine::Current();
    // The dialect is passed only when an engine exists and its connection is open; otherwise
    // ConditionStatement gets nullptr.
    const TClientConnection *connection = engine ? engine->Connection() : nullptr;
    // Value() is read here, so any EReportError it raises for bad input also leaves
    // getConditionStatement.
    return ConditionStatement(m_info, type, Value(), paramPrefix,
                              connection && connection->Connected() ? &connection->Dialect() : nullptr);
}

// ---------------------------------------------------------------- TConditionPanel_Text

TConditionPanel_Text::TConditionPanel_Text(const TConditionInfo &info, QWidget *owner) : TConditionPanel(info, owner)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtValue"));
    placeInput(m_edit, kInputWidth);
}

TConditionValue TConditionPanel_Text::Value() const
{
    // The value type comes from the condition's kind, so this one class serves both number and
    // text conditions.
    const bool number = valueType() == TConditionValueType::Number;
    TConditionValue v{number ? TConditionValueType::Number : TConditionValueType::Text, QVariant()};
    const QString text = m_edit->text();
    // Blank or whitespace-only input gives the typed but empty value, so an empty number condition
    // raises nothing.
    if (text.trimmed().isEmpty())
        return v;
    if (!number) {
        // Text is kept as entered, surrounding spaces included.
        v.value = text;
        return v;
    }
    // An invalid variant from the parse marks the text as no number, and the error names the
    // condition's caption.
    v.value = ParseConditionNumber(text);
    if (!v.value.isValid())
        throw EReportError(QStringLiteral("“%1”必须是数字，请重新输入。").arg(ConditionInfo().caption));
    return v;
}

QString TConditionPanel_Text::DisplayValue() const
{
    return m_edit->text();
}

// ---------------------------------------------------------------- TConditionPanel_Date

TConditionPanel_Date::TConditionPanel_Date(const TConditionInfo &info, QWidget *owner) : TConditionPanel(info, owner)
{
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("dtpValue"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (info.required) {
        placeInput(m_date, kInputWidth);
        return;
    }
    // An optional date applies only when switched on.
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("chkValue"));
    // The check box sits at the fixed starting column. SetInputLeft moves it together with the
    // date edit, which sits 20 pixels to its right.
    m_check->setGeometry(kInputLeft, kInputTop, 18, kPanelHeight - 2 * kInputTop);
    placeInput(m_date, kInputWidth, 20);
    // The date edit starts disabled to match the unchecked box, and the toggled connection then
    // keeps its enabled state equal to the check.
    m_date->setEnabled(false);
    connect(m_check, &QCheckBox::toggled, m_date, &QWidget::setEnabled);
}

TConditionValue TConditionPanel_Date::Value() const
{
    TConditionValue v{TConditionValueType::Date, QVariant()};
    // A required date has no check box, so it always gives the date. An optional one gives an
    // empty value while it is unchecked.
    if (!m_check || m_check->isChecked())
        v.value = m_date->date();
    return v;
}

QString TConditionPanel_Date::DisplayValue() const
{
    return longDate(m_date->date());
}

// ---------------------------------------------------------------- TConditionPanel_SelectObject

TConditionPanel_SelectObject::TConditionPanel_SelectObject(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel(info, owner)
{
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtCode"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("btnChoose"));
    m_button->setText(QStringLiteral("..."));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    // The name edit has no frame, so it reads like a label beside the code.
    m_name->setFrame(false);
    // With the column at 80, the code spans 80 to 130, the button starts at 135 (one pixel higher)
    // and is 23 wide, and the name starts at 163 and is 200 wide.
    const int buttonAt = kCodeWidth + kGap;
    placeInput(m_name, kNameWidth, buttonAt + kButtonWidth + kGap);
    placeInput(m_button, kButtonWidth, buttonAt, -1);
    // Last: the caption's buddy is the code edit.
    placeInput(m_code, kCodeWidth);
}

TConditionPanel_SelectObject::~TConditionPanel_SelectObject() = default;

void TConditionPanel_SelectObject::setPicker(std::unique_ptr<TvxGroup> picker)
{
    m_picker = std::move(picker);
}

TConditionValue TConditionPanel_SelectObject::Value() const
{
    TConditionValue v{TConditionValueType::Key, QVariant()};
    // -1 stands for no record chosen, and so does a missing picker. Any other key, zero included,
    // becomes the value.
    const int key = m_picker ? m_picker->SelectedKey() : -1;
    if (key != -1)
        v.value = key;
    return v;
}

QString TConditionPanel_SelectObject::DisplayValue() const
{
    return m_code->text() + QLatin1Char(' ') + m_name->text();
}

TConditionPanel_Employee::TConditionPanel_Employee(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_SelectObject(info, owner)
{
    // The picker is built over widgets the base constructor has already made, and the panel owns
    // it through unique_ptr.
    setPicker(std::make_unique<TvxGroup_Employee>(CodeEdit(), NameEdit(), ChooseButton()));
}

TConditionPanel_LinkMan::TConditionPanel_LinkMan(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_SelectObject(info, owner)
{
    setPicker(std::make_unique<TvxGroup_LinkMan>(CodeEdit(), NameEdit(), ChooseButton()));
}

TConditionPanel_Company::TConditionPanel_Company(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_SelectObject(info, owner)
{
    setPicker(std::make_unique<TvxGroup_Corporation>(CodeEdit(), NameEdit(), ChooseButton()));
}

TConditionPanel_Client::TConditionPanel_Client(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_SelectObject(info, owner)
{
    setPicker(std::make_unique<TvxGroup_Customer>(CodeEdit(), NameEdit(), ChooseButton()));
}

TConditionPanel_Provider::TConditionPanel_Provider(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_SelectObject(info, owner)
{
    setPicker(std::make_unique<TvxGroup_Provider>(CodeEdit(), NameEdit(), ChooseButton()));
}

TConditionPanel_Depositary::TConditionPanel_Depositary(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_SelectObject(info, owner)
{
    setPicker(std::make_unique<TvxGroup_Depositary>(CodeEdit(), NameEdit(), ChooseButton()));
}

// ---------------------------------------------------------------- TConditionPanel_ListObject

TConditionPanel_ListObject::TConditionPanel_ListObject(const TConditionInfo &info, QWidget *owner) : TConditionPanel(info, owner)
{
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("cboValue"));
    m_combo->setEditable(false);
    placeInput(m_combo, kInputWidth);
}

TConditionPanel_ListObject::~TConditionPanel_ListObject() = default;

void TConditionPanel_ListObject::setPicker(std::unique_ptr<TvxComboBox> picker)
{
    m_picker = std::move(picker);
    // The selection is cleared after the picker is in place, so the list starts with nothing
    // chosen.
    m_combo->setCurrentIndex(-1);
}

TConditionValue TConditionPanel_ListObject::Value() const
{
    TConditionValue v{TConditionValueType::Key, QVariant()};
    // Only keys of zero or more count. A negative key, like a missing picker, gives an empty
    // value.
    const int key = m_picker ? m_picker->SelectedKey() : -1;
    if (key >= 0)
        v.value = key;
    return v;
}

QString TConditionPanel_ListObject::DisplayValue() const
{
    return m_combo->currentText();
}

TConditionPanel_Deptment::TConditionPanel_Deptment(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_ListObject(info, owner)
{
    setPicker(std::make_unique<TvxComboBox_Department>(Combo()));
}

TConditionPanel_Storage::TConditionPanel_Storage(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_ListObject(info, owner)
{
    setPicker(std::make_unique<TvxComboBox_BaseDepot>(Combo(), 1));
}

TConditionPanel_StorageOfPlace::TConditionPanel_StorageOfPlace(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_ListObject(info, owner)
{
    setPicker(std::make_unique<TvxComboBox_DepotPlace>(Combo()));
}

TConditionPanel_BaseItem::TConditionPanel_BaseItem(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_SelectObject(info, owner)
{
    setPicker(std::make_unique<TvxGroup_BaseItemTree>(CodeEdit(), NameEdit(), ChooseButton()));
}

TConditionPanel_ItemType::TConditionPanel_ItemType(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_ListObject(info, owner)
{
    setPicker(std::make_unique<TvxComboBox_SystemDictionary>(Combo(), QStringLiteral("SORT"), 1));
}

TConditionPanel_PointTemplate::TConditionPanel_PointTemplate(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_ListObject(info, owner)
{
    setPicker(std::make_unique<TvxComboBox_SystemDictionary>(Combo(), QStringLiteral("Templet"), 1));
}

TConditionPanel_CheckOutDate::TConditionPanel_CheckOutDate(const TConditionInfo &info, QWidget *owner)
    : TConditionPanel_ListObject(info, owner)
{
}

TConditionValue TConditionPanel_CheckOutDate::Value() const
{
    TConditionValue v{TConditionValueType::Date, QVariant()};
    // The combo's text is trimmed and read as an ISO yyyy-MM-dd date. Text that does not parse,
    // including an empty combo, gives an empty value.
    const QDate date = QDate::fromString(Combo()->currentText().trimmed(), Qt::ISODate);
    if (date.isValid())
        v.value = date;
    return v;
}

// ---------------------------------------------------------------- TConditionPanel_NotInstalled

TConditionPanel_NotInstalled::TConditionPanel_NotInstalled(const TConditionInfo &info, const QString &kindCaption, QWidget *owner)
    : TConditionPanel(info, owner), m_kind(kindCaption)
{
    auto *notice = new QLineEdit(QStringLiteral("“%1”尚未安装").arg(kindCaption), this);
    notice->setObjectName(QStringLiteral("edtNotInstalled"));
    notice->setEnabled(false);
    placeInput(notice, 200);
    // The whole panel is disabled, so neither the caption nor the notice takes input.
    setEnabled(false);
}

TConditionValue TConditionPanel_NotInstalled::Value() const
{
    // Only a required condition raises, naming both the caption and the kind. An optional one
    // gives an empty key value, so the query runs without it.
    if (ConditionInfo().required)
        throw EReportError(QStringLiteral("“%1”条件的类别“%2”尚未安装，不能查询。").arg(ConditionInfo().caption, m_kind));
    return TConditionValue{TConditionValueType::Key, QVariant()};
}

// ---------------------------------------------------------------- the class map

namespace {
template <typename TPanel>
TConditionPanelFactory factory()
{
    // Each class gets a capture-less lambda. The panel it makes is parented to owner, which
    // deletes it along with itself.
    return [](const TConditionInfo &info, QWidget *owner) -> TConditionPanel * { return new TPanel(info, owner); };
}
} // namespace

const QHash<QString, TConditionPanelFactory> &ConditionPanelClasses()
{
    // The map is built once, on the first call, and shared afterwards. Any class name absent here
    // is reported by CreatePanel as not installed.
    static const QHash<QString, TConditionPanelFactory> classes = {
        {QStringLiteral("TConditionPanel_Text"), factory<TConditionPanel_Text>()},
        {QStringLiteral("TConditionPanel_Date"), factory<TConditionPanel_Date>()},
        {QStringLiteral("TConditionPanel_Employee"), factory<TConditionPanel_Employee>()},
        {QStringLiteral("TConditionPanel_LinkMan"), factory<TConditionPanel_LinkMan>()},
        {QStringLiteral("TConditionPanel_Company"), factory<TConditionPanel_Company>()},
        {QStringLiteral("TConditionPanel_Client"), factory<TConditionPanel_Client>()},
        {QStringLiteral("TConditionPanel_Provider"), factory<TConditionPanel_Provider>()},
        {QStringLiteral("TConditionPanel_Depositary"), factory<TConditionPanel_Depositary>()},
        {QStringLiteral("TConditionPanel_Deptment"), factory<TConditionPanel_Deptment>()},
        {QStringLiteral("TConditionPanel_Storage"), factory<TConditionPanel_Storage>()},
        {QStringLiteral("TConditionPanel_StorageOfPlace"), factory<TConditionPanel_StorageOfPlace>()},
        {QStringLiteral("TConditionPanel_BaseItem"), factory<TConditionPanel_BaseItem>()},
        {QStringLiteral("TConditionPanel_ItemType"), factory<TConditionPanel_ItemType>()},
        {QStringLiteral("TConditionPanel_CheckOutDate"), factory<TConditionPanel_CheckOutDate>()},
        {QStringLiteral("TConditionPanel_PointTemplate"), factory<TConditionPanel_PointTemplate>()},
    };
    return classes;
}

TConditionPanel *CreatePanel(const TConditionPanelManager &kinds, const TConditionInfo &info, QWidget *owner)
{
    const TConditionTypeInfo *kind = kinds.FindKind(info.kind);
    // A kind ID the manager does not know raises an error that names the ID.
    if (!kind)
        throw EReportError(QStringLiteral("未知条件类别：") + QString::number(info.kind));
    // value() on an absent name gives an empty std::function, which tests false and leads to the
    // not-installed panel.
    const TConditionPanelFactory make = ConditionPanelClasses().value(kind->PanelClass);
    if (!make)
        return new TConditionPanel_NotInstalled(info, kind->Caption, owner);
    return make(info, owner);
}

void FillKindCombo(const TConditionPanelManager &kinds, QComboBox *combo)
{
    // The combo is cleared first, so calling this again does not duplicate entries.
    combo->clear();
    for (const TConditionTypeInfo &k : kinds.Kinds())
        combo->addItem(k.Caption, k.ID);
}
