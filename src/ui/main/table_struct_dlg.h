// The structure of one table, read-only: its columns with their database
// types, NOT NULL, primary key and default value, then its indexes.
#pragma once

#include <QDialog>

namespace quarlen {

class TTableInfo;

class TTableStructDlg : public QDialog {
public:
    TTableStructDlg(const TTableInfo& info, QWidget* parent = nullptr);
};

}  // namespace quarlen
