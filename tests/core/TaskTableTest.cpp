// The task pool's id table against std::unordered_map: ids come in sequence and are collected
// in any order, some never, so runs of occupied slots wrap around the table's end and entries
// are shifted back on removal.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/TaskTable.h"

namespace {

using orv::Task::TaskTable;

struct Pattern {
    const char* label;
    int live;         // ids kept in flight before collecting
    bool newestFirst;  // collect the newest live id instead of a random one
    int leakEvery;     // every n-th id is never collected (0: none)
};

TEST(TaskTableTest, AgreesWithAMapUnderSequentialIds) {
    const Pattern patterns[] = {
        {"collected in order, few live", 4, false, 0},
        {"random order, table grows and shrinks around the end", 200, false, 0},
        {"newest first", 100, true, 0},
        {"some never collected", 50, false, 7},
    };
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.label);
        std::mt19937 rng(99);
        TaskTable<int> table;
        std::unordered_map<int64_t, int*> model;
        std::vector<int> values(20000);
        std::vector<int64_t> live;
        int64_t nextId = 0;
        for (int step = 0; step < 20000; ++step) {
            const int64_t id = nextId++;
            table.Insert(id, &values[id]);
            model[id] = &values[id];
            if (p.leakEvery == 0 || id % p.leakEvery != 0) live.push_back(id);
            while (static_cast<int>(live.size()) > p.live) {
                const size_t pick = p.newestFirst ? live.size() - 1 : rng() % live.size();
                const int64_t gone = live[pick];
                live[pick] = live.back();
                live.pop_back();
                ASSERT_EQ(table.Erase(gone), &values[gone]) << "id " << gone;
                model.erase(gone);
            }
            // Every id issued so far, collected or not, is found exactly when the model has it.
            if (step % 997 == 0) {
                for (int64_t probe = 0; probe < nextId; ++probe) {
                    auto it = model.find(probe);
                    ASSERT_EQ(table.Find(probe), it == model.end() ? nullptr : it->second) << "id " << probe;
                }
            }
        }
        EXPECT_EQ(table.Size(), model.size());
        EXPECT_EQ(table.Erase(nextId), nullptr) << "an id never inserted";
        size_t drained = 0;
        table.Drain([&](int64_t id, int* value) {
            EXPECT_EQ(model.at(id), value);
            ++drained;
        });
        EXPECT_EQ(drained, model.size());
        EXPECT_EQ(table.Size(), 0u);
        EXPECT_EQ(table.Find(0), nullptr);
    }
}

TEST(TaskTableTest, AnEmptyTableFindsNothing) {
    TaskTable<int> table;
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(table.Erase(0), nullptr);
    EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
