// The SQL files recently opened or saved in an SQL window, newest first,
// under "Software\Corvane\Quarlen\SqlFileList".
#pragma once

#include "session/task_session.h"

namespace quarlen {

class TSqlMruList : public TMruList {
public:
    TSqlMruList() : TMruList("SqlFileList") {}
};

}  // namespace quarlen
