#include "files/hiscore.h"

#include "program/program.h"

namespace brazzel {

HiscoreTable::HiscoreTable(Program& p) : files_(p.files) {}

void HiscoreTable::open() {
    files_.open(kHiscoreName, kHiscoreFile, Access::Record, kHiscoreRecordLength);
    if (files_.length(kHiscoreFile) == kHiscoreLength) return;
    files_.closeAll();
    files_.remove(kHiscoreName);
    files_.open(kHiscoreName, kHiscoreFile, Access::Record, kHiscoreRecordLength);
    for (int k = 1; k <= kHiscoreRows; ++k) write(k, kDefaultHiscoreRecord);
}

std::string HiscoreTable::read(int k) {
    std::string record(kHiscoreRecordLength, '\0');
    files_.readAt(kHiscoreFile, k, record);
    return record;
}

void HiscoreTable::write(int k, std::string_view record) {
    files_.writeAt(kHiscoreFile, k, record);
}

void HiscoreTable::closeAll() {
    files_.closeAll();
}

}  // namespace brazzel
