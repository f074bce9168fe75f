/*
 * Holds the score table in memory between one whole read and one whole write; load must come
 * first, since the rows start out empty.
 */
#include "files/hiscore.h"

#include "program/program.h"

namespace brazzel {

HiscoreTable::HiscoreTable(Program& p) : files_(p.files) {}

void HiscoreTable::load() {
    // Defaults go in first, so a missing file or one not 210 bytes long still leaves ten rows.
    records_.assign(kHiscoreRows, std::string(kDefaultHiscoreRecord));
    whole_ = false;
    // Opening a missing file would make it, empty; it is made when the table is stored.
    if (files_.find(kHiscoreName).empty()) return;
    files_.open(kHiscoreName, kHiscoreFile, Access::Record, kHiscoreRecordLength);
    whole_ = files_.length(kHiscoreFile) == kHiscoreLength;
    for (int k = 1; whole_ && k <= kHiscoreRows; ++k) {
        std::string& record = records_[static_cast<size_t>(k - 1)];
        record.assign(kHiscoreRecordLength, '\0');
        files_.readAt(kHiscoreFile, k, record);
    }
    files_.closeAll();
}

void HiscoreTable::insert(int k, std::string record) {
    records_.insert(records_.begin() + (k - 1), std::move(record));
    // After an insert at k = 3 the old row 3 is row 4, and the eleventh row is cut off here.
    records_.resize(kHiscoreRows);
}

void HiscoreTable::store() {
    std::string table;
    table.reserve(kHiscoreLength);
    for (const std::string& record : records_) table += record;
    files_.replace(kHiscoreName, table);
    // Reached only if replace did not throw.
    whole_ = true;
}

}  // namespace brazzel
