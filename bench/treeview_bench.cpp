// Expanding and collapsing a table node of many rows on a tree pane: the rows are inserted one
// after the other, so the cost per row must not grow with the rows already shown.
//
//   build/bench/treeview_bench --benchmark_filter=Expand
#include "common/qvs_common.h"
#include "bench/widgetmain.h"

#include "tests/common/nodes_fixture.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nodesfixture;

// A view root with one table group of the given rows, shown on a tree pane down to the group.
struct TableView {
    EntriesPtr entries;
    ViewTreeNode* root = nullptr;
    ViewTreeNode* group = nullptr;
    QTreeWidget tree;
    // Null unless the view is in tree-item mode; window(), item() and treeItemMode() all branch on
    // it.
    TreeItem* rootItem = nullptr;  // tree-item mode
    TreeItem* groupItem = nullptr;

    // Builds a snapshot with one row per shown row and one child node per row under the group,
    // then shows root and group either as bare tree items or on the visible widget.
    TableView(int rows, bool treeItemMode)
    {
        entries.reset(addEntry(nullptr, {.id = 1, .type = NODETYPE_TREENODE, .fillMethod = METHOD_STATIC,
                                         .name = u"View"}));
        tagDEF_ENTRY* verses = addEntry(entries.get(), {.id = 2, .name = u"Verse", .displayColumns = u"Book, Verse",
                                                        .keyColumns = u"ID"});
        std::vector<Row> cells;
        // Row r carries ID r, book Genesis and verse 1:r, in the snapshot's column order ID, Book,
        // Verse; with rows 3 the verses are 1:1, 1:2 and 1:3.
        for (int r = 1; r <= rows; ++r) {
            const std::u16string n = QString::number(r).toStdU16String();
            cells.push_back({n, u"Genesis", u"1:" + n});
        }
        root = qvwt_NewNode(entries.get(), 0, -1, 0);
        group = qvwt_NewNode(verses, 1, 0, 0);
        qv_AddTreeItem2(root, nullptr, group, 1);
        qvwt_SetNodeSnapShot(group, makeSnapShot({u"ID", u"Book", u"Verse"}, cells));
        // Each child node is built with its row number r, the same values 1 to rows that the
        // snapshot uses as IDs.
        for (int r = 1; r <= rows; ++r)
            qv_AddTreeItem2(group, nullptr, qvwt_NewNode(verses, 0, r, 0), 1);

        // Tree-item mode links each node and its item both ways, through userData and displayItem,
        // and uses no widget.
        if (treeItemMode) {
            rootItem = qv_NewTreeItem(0);
            rootItem->userData = root;
            groupItem = qv_NewTreeItem(0);
            groupItem->userData = group;
            qv_AddTreeItem(rootItem, nullptr, groupItem, 1);
            root->displayItem = rootItem;
            group->displayItem = groupItem;
        } else {
            tree.resize(400, 600);
            tree.show();
            HTREEITEM top = TreeViewInitRoot(&tree, LPARAM(root), u"View", 0, 0);
            root->displayItem = top;
            group->displayItem = TreeViewInsertNode(&tree, top, nullptr, LPARAM(group), u"Verse", -1, 0x1000);
            // The root is expanded and pending events run here, before any timing, so the group's
            // row is already laid out when a benchmark starts.
            TreeViewExpandNode(&tree, top);
            QApplication::processEvents();
        }
    }

    ~TableView()
    {
        qvwt_ReleaseNode(root);
        qv_ReleaseTreeItem(rootItem);
    }

    // In tree-item mode the expand and collapse calls get no window.
    HWND window() { return rootItem ? nullptr : &tree; }
    // The group's item in either mode: the TreeItem made here, or the handle that
    // TreeViewInsertNode returned.
    void* item() { return rootItem ? static_cast<void*>(groupItem) : group->displayItem; }
    bool treeItemMode() const { return rootItem != nullptr; }
};

// Times one expand of the group, plus the events it queues when withLayout is set. The collapse
// and its events run with the clock paused, so every timed expand starts from a collapsed group.
void expandTableNode(benchmark::State& state, bool treeItemMode, bool withLayout)
{
    TableView view(int(state.range(0)), treeItemMode);
    for (auto _ : state) {
        qvwt_ExpandTableNode(view.window(), view.item(), 0, view.treeItemMode());
        if (withLayout)
            QApplication::processEvents();  // the pane lays out and paints the new rows
        state.PauseTiming();
        qvwt_Collapse(view.group, view.window(), view.treeItemMode());
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Items counted are the rows inserted, and N is the row count, which the Complexity()
    // registrations fit time against.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// The reverse of expandTableNode, on the widget only. The expand and its events run untimed, and
// the collapse of every row is timed.
void collapseTableNode(benchmark::State& state)
{
    TableView view(int(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        qvwt_ExpandTableNode(view.window(), view.item(), 0, 0);
        QApplication::processEvents();
        state.ResumeTiming();
        qvwt_Collapse(view.group, view.window(), 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_ExpandTableNode(benchmark::State& state) { expandTableNode(state, false, false); }
void BM_ExpandTableNodeAndLayout(benchmark::State& state) { expandTableNode(state, false, true); }
void BM_ExpandTableNodeTreeItemMode(benchmark::State& state) { expandTableNode(state, true, false); }
void BM_CollapseTableNode(benchmark::State& state) { collapseTableNode(state); }

}  // namespace

// The arguments double from 2500 to 20000, so a cost that stays fixed per row shows up as a
// doubling of time at each step.
BENCHMARK(BM_ExpandTableNode)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
// Only one size here, because the layout pass is measured once rather than fitted against the row
// count.
BENCHMARK(BM_ExpandTableNodeAndLayout)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandTableNodeTreeItemMode)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CollapseTableNode)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
