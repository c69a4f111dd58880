#pragma once
// Reading a finished workbook back before it takes the operator's file name. The library writes
// each part of the workbook to a scratch file while it closes the workbook and packs what it reads
// back, without looking at whether those writes went through: on a full disk a part is packed cut,
// with consistent sizes and checksums, and closing reports no error. So the file is read back here:
// its zip directory, each member's data against its size and checksum, every XML part as
// XML part for elements that open and close in order, and each sheet part's rows against the rows written to it.
#include <QString>

#include <map>

namespace vessar::xlsx {

// What is wrong with the workbook file at `path` (for the log; empty when it is whole).
// `rowsOfSheet` maps a sheet's number in the workbook (from 0) to the rows written to it; a sheet
// not named there is only checked to be well-formed.
QString CheckWorkbookFile(const QString& path, const std::map<int, qint64>& rowsOfSheet);

} // namespace vessar::xlsx
