// The English names of the 66 books, in canonical order, as the reader lists and stores them.
#pragma once

#include <QString>

namespace booknames {

constexpr int kBookCount = 66;

// The name of book 1 to 66 ("Genesis" ... "Revelation"); an empty text for any other number.
QString BookName(int book);

}  // namespace booknames
