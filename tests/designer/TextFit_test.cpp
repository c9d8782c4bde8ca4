// Every text of the main window and the About box fits its control: measured with the font that
// the control really uses and the margins that the style really draws, never with a guess. Each
// overrun is reported with the control's name and its size in pixels. Run once more with
// QT_SCALE_FACTOR=2 (a second test entry), where glyphs are measured at twice the resolution.
#include "DesignerTestSupport.h"

#include "designer/TFormFont.h"
#include "designer/TForm2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

using namespace DesignerTest;

namespace {

// The widths of the labels as laid out: a label grows with its text, but its text must not need to.
const QMap<QString, int> kLabelWidths = {
    {"l_GroupIndex", 29}, {"l_Break", 70}, {"l_Image", 54}, {"l_caption", 58}, {"Label2", 66}, {"l_Align", 75},
};

// QLineEdit keeps this room between its contents rectangle and its text (its private
// horizontalMargin and verticalMargin).
constexpr int kLineEditMarginX = 2;
constexpr int kLineEditMarginY = 1;

// The size of a text in whole pixels, rounded up: a glyph's fraction of a pixel is still drawn.
QSize TextSize(const QWidget* control, const QString& text)
{
    const QFontMetricsF metrics(control->font(), control);
    const QSizeF size = metrics.size(Qt::TextShowMnemonic, text);
    return {int(std::ceil(size.width())), int(std::ceil(metrics.height()))};
}

// Collects what does not fit: "b_bit_clear: "Delete bitmap" needs 87 px wide, has 81 (6 px over)".
class Overruns {
public:
    void Need(const QWidget* control, const QString& what, const char* dimension, int need, int room)
    {
        if (need > room)
            FLines << QString("%1: %2 needs %3 px %4, has %5 (%6 px over)")
                          .arg(control->objectName(), what)
                          .arg(need)
                          .arg(dimension)
                          .arg(room)
                          .arg(need - room);
    }
    void Width(const QWidget* control, const QString& text, int need, int room)
    {
        Need(control, '"' + text + '"', "wide", need, room);
    }
    void Height(const QWidget* control, const QString& text, int need, int room)
    {
        Need(control, '"' + text + '"', "high", need, room);
    }
    // A text drawn in drawn must lie inside room.
    void Inside(const QWidget* control, const QString& text, const QRect& drawn, const QRect& room)
    {
        const int over = std::max({room.left() - drawn.left(), drawn.right() - room.right(), 0});
        Width(control, text, room.width() + over, room.width());
        const int overY = std::max({room.top() - drawn.top(), drawn.bottom() - room.bottom(), 0});
        Height(control, text, room.height() + overY, room.height());
    }
    void Fail(const QWidget* control, const QString& why) { FLines << control->objectName() + ": " + why; }
    QString Report() const { return FLines.join('\n'); }
    // Fails with every overrun: listed in full first, since a failure's message is cut short.
    bool Check() const
    {
        if (!FLines.isEmpty())
            qWarning().noquote() << Report();
        return FLines.isEmpty();
    }

private:
    QStringList FLines;
};

// A push button's text with the margins the style adds around a button's contents (sideways);
// upwards it has the space within its frame, since a button of the layout's 17 pixels is lower
// than any style's full margins.
void MeasureButton(Overruns& out, const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = button->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QSize text = TextSize(button, button->text());
    // Measured without its text: the style widens a button with a text to a minimum, which is
    // no margin.
    const QSize wanted = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button);
    out.Width(button, button->text(), wanted.width(), button->width());
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    out.Height(button, button->text(), text.height(), contents.height());
}

void MeasureCheckBox(Overruns& out, const QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const QSize wanted = box->style()->sizeFromContents(QStyle::CT_CheckBox, &option, TextSize(box, box->text()), box);
    out.Width(box, box->text(), wanted.width(), box->width());
    out.Height(box, box->text(), wanted.height(), box->height());
}

void MeasureLineEdit(Overruns& out, const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect room = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(edit->textMargins())
                           .adjusted(kLineEditMarginX, kLineEditMarginY, -kLineEditMarginX, -kLineEditMarginY);
    // An empty field still has to show a line of text.
    for (const QString& text : {edit->text(), edit->placeholderText(), QString("Xg")}) {
        if (text.isEmpty())
            continue;
        const QSize size = TextSize(edit, text);
        out.Width(edit, text, size.width(), room.width());
        out.Height(edit, text, size.height(), room.height());
    }
}

void MeasureComboBox(Overruns& out, const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    // The style draws the chosen entry one pixel in from each side of the field.
    const QRect field = combo->style()
                            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                            .adjusted(1, 0, -1, 0);
    for (int i = 0; i < combo->count(); ++i) {
        const QSize size = TextSize(combo, combo->itemText(i));
        out.Width(combo, combo->itemText(i), size.width(), field.width());
        out.Height(combo, combo->itemText(i), size.height(), field.height());
    }
}

// Where a label draws its text, in its parent's coordinates.
QRect LabelText(const QLabel* label)
{
    const QRect contents = label->contentsRect().translated(label->pos());
    return QStyle::alignedRect(label->layoutDirection(), QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
                               TextSize(label, label->text()), contents);
}

// A label within its width as laid out; the placeholder's text within its own rectangle and the
// lowered bevel around it.
void MeasureLabel(Overruns& out, const QLabel* label, const QFrame* bevel)
{
    const QRect drawn = LabelText(label);
    QRect room = label->contentsRect().translated(label->pos());
    if (label->objectName() == "l_dummy") {
        room &= bevel->contentsRect().translated(bevel->pos());
    } else if (kLabelWidths.contains(label->objectName())) {
        room.setWidth(kLabelWidths.value(label->objectName()));
    } else {
        out.Fail(label, "a label of unknown width");
        return;
    }
    out.Inside(label, label->text(), drawn, room);
}

// A group box's title fits the box and stays clear of the controls inside it.
void MeasureGroupBox(Overruns& out, const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QSize text = TextSize(box, box->title());
    out.Width(box, box->title(), text.width(), title.width());
    out.Height(box, box->title(), text.height(), title.height());
    out.Inside(box, box->title(), title, box->rect());
    for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        const QRect overlap = title & child->geometry();
        if (!overlap.isEmpty())
            out.Need(box, QString("title \"%1\" above %2").arg(box->title(), child->objectName()), "high",
                     title.bottom() + 1 - box->rect().top(), child->geometry().top() - box->rect().top());
    }
}

// Walks the controls of the client area: the group boxes and the controls on them.
void MeasureMainForm(Overruns& out, TMainForm& form)
{
    const QList<QGroupBox*> boxes = form.centralWidget()->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    if (boxes.size() != 5)
        out.Fail(form.centralWidget(), QString("holds %1 group boxes, not 5").arg(boxes.size()));
    for (QGroupBox* box : boxes) {
        MeasureGroupBox(out, box);
        for (QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (auto* button = qobject_cast<QPushButton*>(control))
                MeasureButton(out, button);
            else if (auto* check = qobject_cast<QCheckBox*>(control))
                MeasureCheckBox(out, check);
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                MeasureLineEdit(out, edit);
            else if (auto* combo = qobject_cast<QComboBox*>(control))
                MeasureComboBox(out, combo);
            else if (auto* label = qobject_cast<QLabel*>(control))
                MeasureLabel(out, label, form.Bevel1);
            else if (control == form.Bevel1 || control == form.TreeView1)
                continue; // no text of its own: the placeholder's label, the user's captions
            else
                out.Fail(control, "a control that this test does not know how to measure");
        }
    }
}

// Every line of the guide stays one line: none wraps, so no word is left on a line of its own.
void MeasureGuide(Overruns& out, const QPlainTextEdit* memo)
{
    const QFontMetricsF metrics(memo->font(), memo);
    QTextDocument* document = memo->document();
    int number = 1;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
        document->documentLayout()->blockBoundingRect(block); // lays the block out
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() < 1) {
            out.Fail(memo, QString("line %1 is not laid out").arg(number));
            continue;
        }
        const int room = int(std::floor(layout->lineAt(0).width()));
        // A blank at the end of a line never wraps it.
        const int need = int(std::ceil(metrics.horizontalAdvance(block.text().trimmed())));
        if (layout->lineCount() > 1 || need > room)
            out.Need(memo, QString("line %1 \"%2\"").arg(number).arg(block.text()), "wide", std::max(need, room + 1), room);
    }
}

bool SameFamily(const QFont& used, const QFont& chosen)
{
    return TFormFont::BareFamily(QFontInfo(used).family()).compare(chosen.family(), Qt::CaseInsensitive) == 0;
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The second run of these tests must really draw at twice the size.
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        if (!scale.isEmpty()) {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.devicePixelRatioF(), scale.toDouble());
        }
    }

    void choice_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("stretch");
        auto row = [](const char* name, const QStringList& families, const char* family, int pixels, int stretch) {
            QTest::newRow(name) << families << QString(family) << pixels << stretch;
        };
        row("all there", {"DejaVu Sans", "Arial", "Liberation Sans"}, "Liberation Sans", 10, 100);
        row("with a foundry", {"DejaVu Sans", "Liberation Sans [1ASC]"}, "Liberation Sans", 10, 100);
        row("letter case", {"arial"}, "Arial", 10, 100);
        row("twin missing", {"DejaVu Sans", "Arial"}, "Arial", 10, 100);
        row("last choice", {"DejaVu Serif", "DejaVu Sans"}, "DejaVu Sans", 9, 98);
        row("none there", {"Liberation Serif"}, "DejaVu Sans", 9, 98);
        row("no fonts", {}, "DejaVu Sans", 9, 98);
        row("name starts alike", {"Liberation Sans Narrow"}, "DejaVu Sans", 9, 98);
    }

    void choice()
    {
        QFETCH(QStringList, families);
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(int, stretch);
        const QFont font = TFormFont::Choose(families);
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.stretch() == QFont::AnyStretch ? 100 : font.stretch(), stretch);
    }

    // The font asked for is the one the windows get from the font database, not a substitute.
    void fontInUse()
    {
        const QFont chosen = TFormFont::Font();
        TMainForm form;
        QVERIFY(ShowActive(form));
        TForm2 about(&form);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        for (const QWidget* control : std::initializer_list<const QWidget*>{&form, form.TreeView1, form.b_bit_clear, form.l_dummy, &about, about.Memo1}) {
            QVERIFY2(SameFamily(control->font(), chosen),
                     qPrintable(QString("%1 shows %2, not %3").arg(control->objectName(), QFontInfo(control->font()).family(), chosen.family())));
            QCOMPARE(QFontInfo(control->font()).pixelSize(), chosen.pixelSize());
        }
    }

    // The font in use, and each other choice that this system has (each must fit in its turn).
    void textsFit_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("apply");
        QTest::newRow("in use") << TFormFont::Font() << false;
        const QStringList families = QFontDatabase::families();
        for (const TFormFont::TChoice& choice : TFormFont::Choices()) {
            const QFont font = TFormFont::Make(choice);
            bool there = false;
            for (const QString& family : families)
                there = there || TFormFont::BareFamily(family).compare(choice.Family, Qt::CaseInsensitive) == 0;
            if (there)
                QTest::newRow(qPrintable(QString("%1 %2 px").arg(choice.Family).arg(choice.PixelSize))) << font << true;
        }
    }

    void textsFit()
    {
        QFETCH(QFont, font);
        QFETCH(bool, apply);
        TMainForm form;
        if (apply) {
            form.setFont(font);
            form.TreeView1->setFont(font);
        }
        QVERIFY(ShowActive(form));
        QVERIFY(SameFamily(form.font(), font));
        Overruns out;
        // The panel and the placeholder in both of its texts.
        MeasureMainForm(out, form);
        form.ModeSwitch("Menu");
        MeasureLabel(out, form.l_dummy, form.Bevel1);
        form.ModeSwitch("Project");

        TForm2 about(&form);
        if (apply)
            about.setFont(font);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        MeasureGuide(out, about.Memo1);
        QVERIFY2(out.Check(), qPrintable(QString("texts overrun their controls, the first: ") + out.Report().section('\n', 0, 0)));
    }

    // The measures find what they are for: with the font too large, the faults of a substitute
    // font show, each named with its control.
    void overrunsAreFound()
    {
        QFont large = TFormFont::Font();
        large.setPixelSize(large.pixelSize() * 3 / 2);
        TMainForm form;
        form.setFont(large);
        QVERIFY(ShowActive(form));
        Overruns out;
        MeasureMainForm(out, form);
        TForm2 about(&form);
        about.setFont(large);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        MeasureGuide(out, about.Memo1);
        const QString report = out.Report();
        for (const char* name : {"b_bit_clear: \"Delete bitmap\" needs", "l_dummy: \"Item is a root menu or separator\" needs",
                                 "cb_Radio: \"Radioitem\" needs", "l_Align: \"Menu alignment\" needs", "Memo1: line 2 "})
            QVERIFY2(report.contains(QString::fromUtf8(name)), qPrintable(name + QString(" missing from:\n") + report));
    }
};

QTEST_MAIN(TextFitTest)
#include "TextFit_test.moc"
