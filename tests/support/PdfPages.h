#pragma once

#include <QString>

// The number of pages in a PDF file as its page objects count them; -1 when
// the file cannot be read.
int pdfPages(const QString &fileName);
