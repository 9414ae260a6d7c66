#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "app/docx/run.h"

namespace pactline::docx {

class Paragraph;

// Follows the complex fields of a paragraph run by run, to tell the shown result of a text
// form field (a legacy form's input box): its blanks are the width the form offers, the
// field's content, and never a line's blanks to trim.
class FormFieldTracker {
 public:
  // Reads the field characters and instructions of `run`, the next run in text order; true
  // when any of its text lies in a text form field's result.
  bool step(const Run& run);

 private:
  struct Field {
    bool text_form = false;
    bool separated = false;
  };
  bool in_result() const;
  std::vector<Field> open_;
};

// The byte ranges of p.text() that lie in the results of text form fields, ascending.
std::vector<std::pair<std::size_t, std::size_t>> text_form_results(const Paragraph& p);

}  // namespace pactline::docx
