// libFuzzer target: the form-text parser behind the structure tree, and the rows of its objects.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/FileUtil.h"
#include "forms/FormTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    qavi::FormTree tree = qavi::ParseFormTextToTree(in);
    const std::vector<std::string> lines = qavi::SplitLines(in);
    for (int n = 0; n < tree.Count() && n < 64; ++n) {
        const qavi::FormNode& node = tree[n];
        if (node.Parent >= n) __builtin_trap();  // a parent comes before its children
        tree.PrevSibling(n);
        tree.NextSibling(n);
        if (tree.NodeAtLine(node.Line) < 0) __builtin_trap();
        qavi::ReadObjectRows(lines, node.Line);
    }
    qavi::SearchNodes(tree, "button");
    qavi::SelectAllObjects(tree);
    // Cut to what the structure tree shows while it is read, the tree is the whole one cut.
    {
        qavi::FormTree whole = qavi::ParseFormLinesToTree(lines);
        const int wholeLeftOut = qavi::LimitTree(whole);
        qavi::FormTreeParser parser;
        for (const std::string& line : lines) parser.Add(line);
        int leftOut = 0;
        const qavi::FormTree cut = parser.Finish(lines, &leftOut);
        if (leftOut != wholeLeftOut || cut.Count() != whole.Count()) __builtin_trap();
        for (int n = 0; n < cut.Count(); ++n)
            if (cut[n].Text != whole[n].Text || cut[n].Image != whole[n].Image || cut[n].Parent != whole[n].Parent)
                __builtin_trap();
    }
    // What a very large form shows is a tree again.
    qavi::LimitTree(tree, 7, 2);
    for (int n = 0; n < tree.Count(); ++n) {
        const qavi::FormNode& node = tree[n];
        if (node.Parent >= n || node.Level > 2) __builtin_trap();
        for (int c : node.Children)
            if (c <= n || c >= tree.Count() || tree[c].Parent != n) __builtin_trap();
    }
    return 0;
}
