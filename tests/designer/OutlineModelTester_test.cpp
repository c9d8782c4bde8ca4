// The outline's item model under Qt's own model tester: every change of the nodes (adds,
// inserts, deletes, each move mode, text changes, clears and update brackets) reaches Qt as
// consistent insert, remove, move, reset and data signals, and moves come as rowsMoved.
#include "preview/TAnsiCodec.h"
#include "designer/TOutlineModel.h"
#include "model/TTreeView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>

Q_DECLARE_METATYPE(TNodeAttachMode)

namespace {

// "A[A1,A2],B" as the model shows it (through index, data and rowCount, not the nodes).
QString Shown(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = index.data().toString();
        if (model.rowCount(index) > 0)
            text += "[" + Shown(model, index) + "]";
        rows << text;
    }
    return rows.join(',');
}

// The node reached by captions from the top level ("A/A2"); nullptr for "".
TTreeNode* Find(TTreeView& tree, const QString& path)
{
    TTreeNode* node = nullptr;
    for (const QString& caption : path.split('/', Qt::SkipEmptyParts)) {
        TTreeNode* next = node ? node->GetFirstChild() : tree.Items().GetFirstNode();
        while (next && QString::fromStdString(next->Text()) != caption)
            next = next->GetNextSibling();
        node = next;
    }
    return node;
}

// A tree view with A[A1,A2,A3],B[B1],C and the model over it, watched by the tester.
struct Fixture {
    TTreeView Tree;
    TOutlineModel Model{Tree, TAnsiCodec::Current()};
    std::unique_ptr<QAbstractItemModelTester> Tester;

    Fixture()
    {
        // The tester checks every signal from here on; a violation fails the running test.
        Tester = std::make_unique<QAbstractItemModelTester>(&Model,
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        TTreeNodes& nodes = Tree.Items();
        TTreeNode* a = nodes.AddChild(nullptr, "A");
        for (const char* text : {"A1", "A2", "A3"})
            nodes.AddChild(a, text);
        nodes.AddChild(nodes.AddChild(nullptr, "B"), "B1");
        nodes.AddChild(nullptr, "C");
    }
};

// The caption of the node behind an index that a signal carried ("" for the top level).
QString NodeText(const TOutlineModel& model, const QVariant& index)
{
    const TTreeNode* node = model.NodeOf(index.value<QModelIndex>());
    return node ? QString::fromStdString(node->Text()) : QString();
}

} // namespace

class OutlineModelTesterTest : public QObject {
    Q_OBJECT

private slots:
    void addsAndInsertsAtEveryPlace()
    {
        Fixture f;
        TTreeNodes& nodes = f.Tree.Items();
        QSignalSpy inserted(&f.Model, &QAbstractItemModel::rowsInserted);
        nodes.AddChildFirst(Find(f.Tree, "B"), "B0");
        nodes.Add(Find(f.Tree, "A/A2"), "A4");
        nodes.Insert(Find(f.Tree, "A/A1"), "A0");
        nodes.Insert(nullptr, "Z");  // without a sibling: the last top-level node
        nodes.Add(nullptr, "Last");
        nodes.AddChild(Find(f.Tree, "C"), "C1");  // a leaf gets its first child
        QCOMPARE(Shown(f.Model), QString("A[A0,A1,A2,A3,A4],B[B0,B1],C[C1],Z,Last"));
        QCOMPARE(inserted.count(), 6);
        // Each insertion names the parent and the row the node took.
        QCOMPARE(NodeText(f.Model, inserted[2][0]), QString("A"));
        QCOMPARE(inserted[2][1].toInt(), 0);
        QCOMPARE(NodeText(f.Model, inserted[3][0]), QString());
        QCOMPARE(inserted[3][1].toInt(), 3);
    }

    void deletesLeavesSubtreesAndTheSelectedNode()
    {
        Fixture f;
        TTreeNodes& nodes = f.Tree.Items();
        QSignalSpy removed(&f.Model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy selected(&f.Model, &TOutlineModel::SelectedChanged);
        nodes.SetSelected(Find(f.Tree, "A/A2"));
        nodes.Delete(Find(f.Tree, "A/A2"));  // the selection moves to the next sibling
        QCOMPARE(Shown(f.Model), QString("A[A1,A3],B[B1],C"));
        QCOMPARE(NodeText(f.Model, selected.last()[0]), QString("A3"));
        nodes.Delete(Find(f.Tree, "A"));  // with its subtree, one removal
        QCOMPARE(Shown(f.Model), QString("B[B1],C"));
        nodes.Delete(Find(f.Tree, "C"));
        QCOMPARE(Shown(f.Model), QString("B[B1]"));
        QCOMPARE(removed.count(), 3);
        QCOMPARE(removed[1][1].toInt(), 0);
        QCOMPARE(removed[2][1].toInt(), 1);
    }

    void movesComeAsRowsMoved_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<TNodeAttachMode>("mode");
        QTest::addColumn<QString>("outline");
        // rowsMoved: source parent, source row, destination parent, destination row (in the
        // destination's rows before the move, as Qt counts it).
        QTest::addColumn<QString>("moved");

        QTest::newRow("add: last top-level") << "A/A1" << "C" << naAdd << "A[A2,A3],B[B1],C,A1" << "A 0 -> 3";
        QTest::newRow("add: last of its own siblings") << "A/A1" << "A/A2" << naAdd << "A[A2,A3,A1],B[B1],C"
                                                       << "A 0 -> A 3";
        QTest::newRow("add first: before another parent's children") << "C" << "B/B1" << naAddFirst
                                                                      << "A[A1,A2,A3],B[C,B1]" << " 2 -> B 0";
        QTest::newRow("add child: last child of another node") << "A/A1" << "B" << naAddChild
                                                               << "A[A2,A3],B[B1,A1],C" << "A 0 -> B 1";
        QTest::newRow("add child: a subtree into a leaf") << "A" << "C" << naAddChild << "B[B1],C[A[A1,A2,A3]]"
                                                          << " 0 -> C 0";
        QTest::newRow("add child first: up within its parent") << "A/A3" << "A" << naAddChildFirst
                                                               << "A[A3,A1,A2],B[B1],C" << "A 2 -> A 0";
        QTest::newRow("insert: down within its parent") << "A/A1" << "A/A3" << naInsert << "A[A2,A1,A3],B[B1],C"
                                                        << "A 0 -> A 2";
        QTest::newRow("insert: a child to the top level") << "B/B1" << "A" << naInsert << "B1,A[A1,A2,A3],B,C"
                                                          << "B 0 -> 0";
    }

    void movesComeAsRowsMoved()
    {
        QFETCH(QString, node);
        QFETCH(QString, destination);
        QFETCH(TNodeAttachMode, mode);
        QFETCH(QString, outline);
        QFETCH(QString, moved);
        Fixture f;
        QSignalSpy spy(&f.Model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&f.Model, &QAbstractItemModel::modelReset);
        Find(f.Tree, node)->MoveTo(Find(f.Tree, destination), mode);
        QCOMPARE(Shown(f.Model), outline);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(spy.count(), 1);
        const QList<QVariant> args = spy.takeFirst();
        QCOMPARE(args[1].toInt(), args[2].toInt());  // one row
        QCOMPARE(NodeText(f.Model, args[0]) + " " + args[1].toString() + " -> " +
                     (NodeText(f.Model, args[3]).isEmpty() ? QString() : NodeText(f.Model, args[3]) + " ") +
                     args[4].toString(),
                 moved);
    }

    void moveThatChangesNothingIsNotReported()
    {
        Fixture f;
        QSignalSpy spy(&f.Model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&f.Model, &QAbstractItemModel::modelReset);
        Find(f.Tree, "A/A3")->MoveTo(Find(f.Tree, "A"), naAddChild);
        Find(f.Tree, "A/A1")->MoveTo(Find(f.Tree, "A/A2"), naInsert);
        QCOMPARE(Shown(f.Model), QString("A[A1,A2,A3],B[B1],C"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(reset.count(), 0);
    }

    void textChangesComeAsDataChanged()
    {
        Fixture f;
        QSignalSpy changed(&f.Model, &QAbstractItemModel::dataChanged);
        Find(f.Tree, "B/B1")->SetText("Renamed");
        QCOMPARE(Shown(f.Model), QString("A[A1,A2,A3],B[Renamed],C"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(NodeText(f.Model, changed[0][0]), QString("Renamed"));
        QCOMPARE(changed[0][0], changed[0][1]);
    }

    void clearsAndUpdateBracketsComeAsOneReset()
    {
        Fixture f;
        TTreeNodes& nodes = f.Tree.Items();
        QSignalSpy reset(&f.Model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&f.Model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&f.Model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&f.Model, &QAbstractItemModel::rowsMoved);
        nodes.BeginUpdate();
        nodes.BeginUpdate();  // brackets nest: only the outermost pair is reported
        nodes.Delete(Find(f.Tree, "A/A2"));
        nodes.AddChild(Find(f.Tree, "C"), "C1");
        Find(f.Tree, "B")->MoveTo(Find(f.Tree, "C"), naAdd);
        nodes.EndUpdate();
        QCOMPARE(reset.count(), 0);
        nodes.EndUpdate();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(inserted.count() + removed.count() + moved.count(), 0);
        QCOMPARE(Shown(f.Model), QString("A[A1,A3],C[C1],B[B1]"));

        nodes.Clear();
        QCOMPARE(reset.count(), 2);
        QCOMPARE(f.Model.rowCount(), 0);
        nodes.AddChild(nullptr, "Menu...");
        QCOMPARE(Shown(f.Model), QString("Menu..."));
    }
};

QTEST_MAIN(OutlineModelTesterTest)
#include "OutlineModelTester_test.moc"
