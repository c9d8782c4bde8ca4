// The window's texts through the ANSI code page: the code page of a locale, exact round trips of
// every byte string, refusal of characters a code page lacks, and the caption field's limits.
#include "DesignerTestSupport.h"

#include "codepage/TLocaleCodePage.h"
#include "preview/TAnsiCodec.h"
#include "designer/TAnsiValidator.h"
#include "base/Exception.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

using namespace DesignerTest;

// Qt tests of TAnsiCodec, TAnsiValidator and the main form's caption field; each slot that has a
// _data twin runs once for every row the twin adds.
class AnsiCodecTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a locale name with the charset TLocaleCodePage::CharsetFor must give. The
    // rows cover one locale per code page, plus script-tagged Serbian names that split between
    // 1251 and 1250.
    void codePageOfALocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("charset");
        QTest::newRow("C") << "C" << "CP1252";
        QTest::newRow("English") << "en_US" << "CP1252";
        QTest::newRow("German") << "de_DE" << "CP1252";
        QTest::newRow("Russian") << "ru_RU" << "CP1251";
        QTest::newRow("Ukrainian") << "uk_UA" << "CP1251";
        QTest::newRow("Polish") << "pl_PL" << "CP1250";
        QTest::newRow("Serbian Cyrillic") << "sr_Cyrl_RS" << "CP1251";
        QTest::newRow("Serbian Latin") << "sr_Latn_RS" << "CP1250";
        QTest::newRow("Greek") << "el_GR" << "CP1253";
        QTest::newRow("Turkish") << "tr_TR" << "CP1254";
        QTest::newRow("Hebrew") << "he_IL" << "CP1255";
        QTest::newRow("Arabic") << "ar_EG" << "CP1256";
        QTest::newRow("Lithuanian") << "lt_LT" << "CP1257";
        QTest::newRow("Vietnamese") << "vi_VN" << "CP1258";
        QTest::newRow("Thai") << "th_TH" << "CP874";
        QTest::newRow("Japanese") << "ja_JP" << "CP932";
        QTest::newRow("Chinese simplified") << "zh_CN" << "CP936";
        QTest::newRow("Chinese traditional") << "zh_TW" << "CP950";
        QTest::newRow("Korean") << "ko_KR" << "CP949";
    }

    void codePageOfALocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, charset);
        // Checks the mapping first, then that the charset can actually be opened and reports its
        // own name back unchanged.
        QCOMPARE(QString::fromStdString(TLocaleCodePage::CharsetFor(locale.toStdString())), charset);
        TAnsiCodec codec(charset.toStdString()); // iconv knows every one of them
        QCOMPARE(QString::fromStdString(codec.Charset()), charset);
    }

    void unknownCharsetIsAnError()
    {
        // The constructor must raise Exception for a charset the converter does not know; the
        // message is not checked.
        QVERIFY_THROWS_EXCEPTION(Exception, TAnsiCodec("NO-SUCH-CODE-PAGE"));
    }

    void knownCharacters_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The rows cover single-byte pages with non-ASCII characters, a double-byte page, and
        // plain ASCII, which every page must leave unchanged.
        QTest::newRow("1252 euro and umlaut") << "CP1252" << QByteArray("\x80\xc4") << QString::fromUtf8("\u20ac\u00c4");
        QTest::newRow("1251 Cyrillic") << "CP1251" << QByteArray("\xcc\xe5\xed\xfe") << QString::fromUtf8("Меню");
        QTest::newRow("932 double byte") << "CP932" << QByteArray("\x93\xfa\x96\x7b") << QString::fromUtf8("日本");
        QTest::newRow("ASCII") << "CP1252" << QByteArray("Menu...") << QString("Menu...");
    }

    void knownCharacters()
    {
        QFETCH(QString, charset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TAnsiCodec codec(charset.toStdString());
        // Decoding and encoding are compared separately, so two errors that cancel each other out
        // cannot pass.
        QCOMPARE(codec.ToUnicode(bytes.toStdString()), text);
        const auto back = codec.FromUnicode(text);
        // An empty optional means FromUnicode refused a character; every character here is in the
        // page, so a refusal fails the test.
        QVERIFY(back.has_value());
        QCOMPARE(QByteArray::fromStdString(*back), bytes);
    }

    void everyByteStringSurvivesTheWindow_data()
    {
        QTest::addColumn<QString>("charset");
        for (const char* cs : {"CP1252", "CP1251", "CP1250", "CP1255", "CP1258", "CP874", "CP932", "CP936", "CP949", "CP950"})
            QTest::newRow(cs) << cs;
    }

    void everyByteStringSurvivesTheWindow()
    {
        // Bytes a code page leaves undefined (0x81 in 1252, a lone lead byte in 932) come back
        // unchanged, so a caption read from a file is never altered by being shown and echoed.
        QFETCH(QString, charset);
        TAnsiCodec codec(charset.toStdString());
        // First a string holding all 256 byte values, then 300 random strings of 1 to 39 bytes
        // from a fixed seed, so a failure repeats on every run.
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        QCOMPARE(codec.FromUnicode(codec.ToUnicode(all)).value_or("<refused>"), all);
        QRandomGenerator random(1234);
        for (int round = 0; round < 300; ++round) {
            std::string bytes(random.bounded(1, 40), '\0');
            for (char& c : bytes)
                c = static_cast<char>(random.bounded(256));
            QCOMPARE(codec.FromUnicode(codec.ToUnicode(bytes)).value_or("<refused>"), bytes);
        }
    }

    void charactersOutsideTheCodePageAreRefused_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("text");
        QTest::newRow("CJK in 1252") << "CP1252" << QString::fromUtf8("a\u65e5");
        QTest::newRow("Cyrillic in 1252") << "CP1252" << QString::fromUtf8("\u0416");
        QTest::newRow("umlaut a in 1251") << "CP1251" << QString::fromUtf8("\u00e4");
        QTest::newRow("emoji") << "CP1252" << QString::fromUtf8("\U0001F600");
        // A lone high surrogate is no character at all, so every page must refuse it.
        QTest::newRow("lone surrogate") << "CP1252" << QString(QChar(0xD800));
    }

    void charactersOutsideTheCodePageAreRefused()
    {
        QFETCH(QString, charset);
        QFETCH(QString, text);
        TAnsiCodec codec(charset.toStdString());
        QVERIFY(!codec.FromUnicode(text).has_value());
        // The validator with a 255-byte limit must reject the same text, so typing it into the
        // field is blocked rather than turned into something else.
        TAnsiValidator validator(codec, 255);
        int pos = 0;
        QCOMPARE(validator.validate(text, pos), QValidator::Invalid);
    }

    void captionFieldHoldsAtMost255Bytes()
    {
        TMainForm form;
        TTreeNode* node = AddNode(form, Root(form), "A");
        QVERIFY(ShowActive(form));
        ClickNode(form, node);
        QLineEdit* field = form.e_caption;
        field->setFocus();
        field->end(false);
        // Types 300 characters at the end of the caption of a new node "A". The field stops at
        // 255, so both the node and the field hold "A" followed by 254 b's.
        QTest::keyClicks(field, QString(300, QChar('b')));
        QCOMPARE(node->Text().size(), size_t(255));
        QCOMPARE(field->text().size(), 255);
        // A character the code page lacks is refused, not turned into "?".
        field->selectAll();
        // Selecting all and typing c replaces the caption, which gives a known one-byte text
        // before the emoji is tried.
        QTest::keyClick(field, 'c');
        TypeText(field, QString::fromUtf8("\U0001F600"));
        QCOMPARE(node->Text(), std::string("c"));
        QCOMPARE(field->text(), QString("c"));
    }

    void captionFieldKeepsBytesTheCodePageCannotDecode()
    {
        // The byte is shown as its escape character, a surrogate pair; an edit after it keeps it.
        TMainForm form;
        // Searches upward from 0x80 for the first byte that the form's code page decodes to two
        // UTF-16 units, that is, to an escape character; the test is skipped for a page that
        // decodes every byte.
        std::string undecodable;
        for (int b = 0x80; b <= 0xFF && undecodable.empty(); ++b)
            if (form.Codec().ToUnicode(std::string(1, char(b))).size() == 2)
                undecodable.assign(1, char(b));
        if (undecodable.empty())
            QSKIP("the code page decodes every byte");
        TTreeNode* node = AddNode(form, Root(form), "A" + undecodable);
        QVERIFY(ShowActive(form));
        ClickNode(form, node);
        QLineEdit* field = form.e_caption;
        // The field holds "A" plus the escape's surrogate pair: 1 + 2 = 3 units.
        QCOMPARE(field->text().size(), 3);
        QVERIFY(field->text().at(1).isHighSurrogate());
        field->setFocus();
        field->end(false);
        // Typing z after the escape must keep the original byte in the node, not a replacement.
        QTest::keyClick(field, 'z');
        QCOMPARE(node->Text(), "A" + undecodable + "z");
        // Two backspaces remove the z and then the whole pair, so the node is left with only "A".
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(node->Text(), std::string("A"));
    }
};

// QTEST_MAIN supplies main and the application object the form tests need; the moc include
// provides the slot metadata for a class declared in a .cpp file.
QTEST_MAIN(AnsiCodecTest)
#include "AnsiCodec_test.moc"
