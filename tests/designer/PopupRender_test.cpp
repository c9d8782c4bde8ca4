// vantrel-tool render: a menu file drawn to PNG without a display, the same image the preview
// draws for the same menu; and its failures.
#include "preview/TPopupMenuView.h"
#include "graphics/TBitmap.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "stream/TFileStream.h"
#include "stream/TMenuFile.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A short string of the component stream: its length byte, then its bytes.
QByteArray Str(const QByteArray& text) { return char(text.size()) + text; }

QByteArray ItemHeader()
{
    return Str("TMenuItem") + '\0'; // class name, empty component name
}

QByteArray Caption(const QByteArray& text)
{
    return Str("Caption") + '\x06' + Str(text); // tag 6: string
}

// A 2 x 2, 24-bit BMP: bottom row (stored first) blue, blue; top row red, green. Blue, the
// bottom-left pixel's colour, is the transparent one.
QByteArray TwoByTwoBmp()
{
    QByteArray b("BM");
    auto u32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b += char(v >> (8 * i) & 0xFF);
    };
    auto u16 = [&b](quint16 v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    for (quint32 v : { 70, 0, 54 }) // file size, reserved, pixel offset
        u32(v);
    for (quint32 v : { 40, 2, 2 }) // header size, width, height
        u32(v);
    u16(1); // planes
    u16(24); // bits per pixel
    for (quint32 v : { 0, 16, 0, 0, 0, 0 }) // no compression, image size, resolution x/y, colours used/important
        u32(v);
    b += QByteArray::fromHex("FF0000FF00000000"); // blue, blue, padding
    b += QByteArray::fromHex("0000FF00FF000000"); // red, green, padding
    return b;
}

// Bitmap.Data: binary (tag 10) of N + 4 bytes: the image size N, then the BMP image.
QByteArray BitmapData(const QByteArray& bmp)
{
    QByteArray value;
    for (quint32 v : { quint32(bmp.size() + 4), quint32(bmp.size()) })
        for (int i = 0; i < 4; ++i)
            value += char(v >> (8 * i) & 0xFF);
    return Str("Bitmap.Data") + '\x0A' + value + bmp;
}

// A menu with alignment centre: "Add" (default), "Edit" holding the radio items "Left" (checked)
// and "Right" in group 1, a separator and "Exit" (disabled).
QByteArray MenuFile(const QByteArray& addBitmap = {})
{
    QByteArray b = "TPF0" + Str("TPopupMenu") + '\0';
    b += Str("Alignment") + '\x07' + Str("paCenter") + '\0'; // tag 7: identifier; end of properties
    b += ItemHeader() + (addBitmap.isEmpty() ? QByteArray() : BitmapData(addBitmap)) + Caption("Add") + Str("Default")
        + '\x09' + '\0' + '\0'; // tag 9: true; no sub-items
    b += ItemHeader() + Caption("Edit") + '\0'; // sub-items follow
    b += ItemHeader() + Caption("Left") + Str("Checked") + '\x09' + Str("GroupIndex") + '\x02' + '\x01'
        + Str("RadioItem") + '\x09' + '\0' + '\0';
    b += ItemHeader() + Caption("Right") + Str("GroupIndex") + '\x02' + '\x01' + Str("RadioItem") + '\x09' + '\0'
        + '\0';
    b += '\0'; // end of Edit's sub-items
    b += ItemHeader() + Caption("-") + '\0' + '\0';
    b += ItemHeader() + Caption("Exit") + Str("Enabled") + '\x08' + '\0' + '\0'; // tag 8: false
    b += '\0'; // end of the root's children
    return b;
}

TMenuItem* AddItem(TMenuItem* parent, const std::string& caption)
{
    auto* item = new TMenuItem();
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

QString Tool()
{
    const QString fromEnvironment = qEnvironmentVariable("VANTREL_TOOL");
    return fromEnvironment.isEmpty() ? QCoreApplication::applicationDirPath() + "/../../vantrel-tool" : fromEnvironment;
}

struct TRun {
    int ExitCode = -1;
    QString Errors;
};

TRun RunTool(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM"); // the command must find its way without a display by itself
    environment.remove("DISPLAY");
    process.setProcessEnvironment(environment);
    process.start(Tool(), QStringList { "render" } + args);
    if (!process.waitForFinished(60000))
        return {};
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardError()) };
}

} // namespace

class PopupRenderTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(FDir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY2(QFileInfo(Tool()).isExecutable(), qPrintable(Tool()));
        QCOMPARE(MenuFile().size(), 272);
    }

    void drawsTheMenuAsThePreviewDoes_data()
    {
        QTest::addColumn<bool>("withBitmap");
        QTest::newRow("captions") << false;
        QTest::newRow("with a bitmap") << true;
    }

    void drawsTheMenuAsThePreviewDoes()
    {
        QFETCH(bool, withBitmap);
        const QByteArray bmp = withBitmap ? TwoByTwoBmp() : QByteArray();
        const QString in = Write("design.pum", MenuFile(bmp));
        const QString out = FDir.filePath("design.png");
        const TRun run = RunTool({ in, "-o", out });
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        QImage drawn(out, "PNG");
        QVERIFY(!drawn.isNull());

        // The same menu built in memory, drawn by the preview in this process.
        TPopupMenu menu;
        menu.SetAlignment(paCenter);
        TMenuItem* add = AddItem(menu.Items(), "Add");
        add->SetDefault(true);
        if (withBitmap) {
            TBitmap bitmap;
            bitmap.LoadFromBmp(
                std::span(reinterpret_cast<const std::uint8_t*>(bmp.constData()), std::size_t(bmp.size())));
            add->SetBitmap(bitmap);
        }
        TMenuItem* edit = AddItem(menu.Items(), "Edit");
        TMenuItem* left = AddItem(edit, "Left");
        left->SetRadioItem(true);
        left->SetGroupIndex(1);
        left->SetChecked(true);
        TMenuItem* right = AddItem(edit, "Right");
        right->SetRadioItem(true);
        right->SetGroupIndex(1);
        AddItem(menu.Items(), "-");
        AddItem(menu.Items(), "Exit")->SetEnabled(false);
        const TPopupMenuView view(menu);
        const QImage expected = view.Render();
        QCOMPARE(drawn.size(), expected.size());
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), expected);
        if (withBitmap) {
            // Centred in the cell; the transparent bottom row shows the menu's face.
            const QRect picture = PopupLayout(view.Entries(), QGuiApplication::font(), false).Items()[0].Picture;
            QCOMPARE(picture.size(), QSize(2, 2));
            QCOMPARE(drawn.pixelColor(picture.topLeft()), QColor(Qt::red));
            QCOMPARE(drawn.pixelColor(picture.topRight()), QColor(Qt::green));
            QCOMPARE(drawn.pixelColor(picture.bottomLeft()), drawn.pixelColor(picture.topLeft() - QPoint(1, 0)));
        }
    }

    void longMenuDrawnWholeWithShortCutsAndGreyedBitmaps()
    {
        // 300 items, one with a tab text, one with a shortcut, a greyed one with a bitmap.
        TPopupMenu menu;
        for (int i = 0; i < 300; ++i)
            AddItem(menu.Items(), "Item " + std::to_string(i));
        menu.Items()->Items(0)->SetCaption("Open\tCtrl+O");
        menu.Items()->Items(1)->SetShortCut(0x604F);
        TMenuItem* greyed = menu.Items()->Items(2);
        TBitmap bitmap;
        const QByteArray bmp = TwoByTwoBmp();
        bitmap.LoadFromBmp(std::span(reinterpret_cast<const std::uint8_t*>(bmp.constData()), std::size_t(bmp.size())));
        greyed->SetBitmap(bitmap);
        greyed->SetEnabled(false);
        const QString in = FDir.filePath("long.pum");
        {
            TFileStream stream(in.toStdString(), TFileMode::fmCreate);
            TMenuFile::Write(stream, &menu);
        }
        const QString out = FDir.filePath("long.png");
        const TRun run = RunTool({ in, "-o", out });
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        QImage drawn(out, "PNG");
        const TPopupMenuView view(menu);
        const PopupLayout layout(view.Entries(), QGuiApplication::font(), false);
        QCOMPARE(drawn.size(), layout.Size());
        QVERIFY(drawn.height() > 300 * PopupLayout::CellSize);
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), view.Render());
        // The shortcut column is there, and the greyed bitmap has no colour left.
        QVERIFY(!layout.Items()[0].ShortCut.isNull());
        QVERIFY(!layout.Items()[1].ShortCut.isNull());
        const QRect picture = layout.Items()[2].Picture;
        const QColor red = drawn.pixelColor(picture.topLeft());
        QVERIFY2(red.red() == red.green() && red.green() == red.blue(), qPrintable(red.name()));
    }

    void openDrawsTheCascadeDownToThePath()
    {
        // MenuFile with "Edit" given a second item "Edit" (the first match counts) holding "Deep".
        TPopupMenu menu;
        menu.SetAlignment(paCenter);
        AddItem(menu.Items(), "Add");
        TMenuItem* edit = AddItem(menu.Items(), "Edit");
        AddItem(edit, "Left");
        TMenuItem* right = AddItem(edit, "Right");
        AddItem(right, "Deep");
        AddItem(AddItem(menu.Items(), "Edit"), "Shadowed");
        const QString in = FDir.filePath("cascade.pum");
        {
            TFileStream stream(in.toStdString(), TFileMode::fmCreate);
            TMenuFile::Write(stream, &menu);
        }
        const QString out = FDir.filePath("cascade.png");
        const TRun run = RunTool({ in, "--open", "Edit=>Right", "-o", out });
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        const QImage drawn = QImage(out, "PNG").convertToFormat(QImage::Format_ARGB32);

        // Three levels, each to the right of the row that opened it, first rows level with it.
        const TPopupMenuView view(menu);
        const QFont font = QGuiApplication::font();
        const PopupLayout top(view.Entries(), font, false);
        const PopupLayout second(view.Entries()[1].Children, font, false);
        const PopupLayout third(view.Entries()[1].Children[1].Children, font, false);
        const QRect editRow = top.Items()[1].Row;
        const QRect rightRow = second.Items()[1].Row.translated(
            editRow.right() + 1 + PopupLayout::Frame, editRow.top() - PopupLayout::Frame);
        const QPoint thirdAt(rightRow.right() + 1 + PopupLayout::Frame, rightRow.top() - PopupLayout::Frame);
        QCOMPARE(drawn.width(), thirdAt.x() + third.Size().width());
        QCOMPARE(drawn.height(), std::max({ top.Size().height(), thirdAt.y() + third.Size().height() }));
        QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32),
            view.Render("Edit=>Right").convertToFormat(QImage::Format_ARGB32));

        // The rows on the path are highlighted, the others not; outside the levels it is transparent.
        const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(drawn.pixelColor(editRow.left() + 2, editRow.center().y()), highlight);
        QCOMPARE(drawn.pixelColor(rightRow.left() + 2, rightRow.center().y()), highlight);
        QVERIFY(drawn.pixelColor(top.Items()[0].Row.left() + 2, top.Items()[0].Row.center().y()) != highlight);
        QCOMPARE(drawn.pixelColor(drawn.width() - 1, 0).alpha(), 0);
        QCOMPARE(drawn.pixelColor(0, drawn.height() - 1).alpha(), top.Size().height() >= drawn.height() ? 255 : 0);
        // The submenu's own rows stay plain: nothing below the path is highlighted.
        const QRect deep = third.Items()[0].Row.translated(thirdAt);
        QVERIFY(drawn.pixelColor(deep.left() + 2, deep.center().y()) != highlight);

        // A path ending at an item without a submenu highlights it and opens nothing.
        const QImage leaf = view.Render("Add");
        QCOMPARE(leaf.size(), top.Size());
        QCOMPARE(leaf.pixelColor(top.Items()[0].Row.left() + 2, top.Items()[0].Row.center().y()), highlight);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("contents"); // written to in.pum when not null
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output") << QStringList { "IN" } << QByteArray() << 2 << "usage:";
        QTest::newRow("no input") << QStringList { "-o", "OUT" } << QByteArray() << 2 << "usage:";
        QTest::newRow("missing file") << QStringList { "IN", "-o", "OUT" } << QByteArray() << 2 << "EFOpenError";
        QTest::newRow("not a menu file") << QStringList { "IN", "-o", "OUT" } << QByteArray("BM not a stream") << 1
                                         << "EReadError";
        QTest::newRow("no visible items")
            << QStringList { "IN", "-o", "OUT" } << QByteArray("TPF0" + Str("TPopupMenu") + QByteArray(3, '\0')) << 1
            << "no visible items";
        QTest::newRow("unknown path") << QStringList { "IN", "-o", "OUT", "--open", "Nope" } << MenuFile() << 2
                                      << "EMenuError: The menu has no item \"Nope\": no item of the first level";
        QTest::newRow("unknown below a submenu") << QStringList { "IN", "--open", "Edit=>Middle", "-o", "OUT" }
                                                 << MenuFile() << 2 << "no item below \"Edit\" is captioned \"Middle\"";
        QTest::newRow("path through an item without submenu") << QStringList { "IN", "--open", "Add=>X", "-o",
            "OUT" } << MenuFile() << 2 << "The item \"Add\" opens no submenu: it shows no sub-item.";
        QTest::newRow("path through a greyed item")
            << QStringList { "IN", "--open", "Exit=>X", "-o", "OUT" } << MenuFile() << 2 << "it is greyed";
        QTest::newRow("--open without a path")
            << QStringList { "IN", "-o", "OUT", "--open" } << MenuFile() << 2 << "usage:";
        QTest::newRow("unwritable output")
            << QStringList { "IN", "-o", "/nonexistent-folder/x.png" } << MenuFile() << 2 << "EFCreateError";
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, contents);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString in = contents.isNull() ? FDir.filePath("missing.pum") : Write("in.pum", contents);
        const QString out = FDir.filePath("failed.png");
        args.replaceInStrings(QRegularExpression("^IN$"), in);
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        const TRun run = RunTool(args);
        QCOMPARE(run.ExitCode, exitCode);
        QVERIFY2(run.Errors.contains(message), qPrintable(run.Errors));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(PopupRenderTest)
#include "PopupRender_test.moc"
