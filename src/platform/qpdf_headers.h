#pragma once

// The qpdf headers the PDF reader and writer use, always through here. qpdf 11's
// JSON.hh holds a vector of its own still-incomplete class, which clang
// refuses as C++20; nothing of ours uses qpdf's JSON, so its header is kept
// out and the class only declared.
#define JSON_HH
class JSON;

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
