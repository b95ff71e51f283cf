#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The streams of an OLE compound file (the container of an Excel 97-2003
// workbook), read from the file's bytes. Only as much of the format as
// finding and reading a stream needs: the sector allocation tables, the
// directory and the mini stream. Damaged tables (chains that loop or point
// outside the file) make it fail, never loop or read out of bounds.
namespace CompoundFile {

// The contents of every stream whose name is one of `names` (compared without
// regard to case), in directory order. False when the bytes are no readable
// compound file; the streams found up to then are in *streams.
bool readStreams(QByteArrayView file, const QStringList &names, QList<QByteArray> *streams);

} // namespace CompoundFile
