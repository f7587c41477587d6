#pragma once
// The single-line field of every form: phone, card and ID numbers, names, amounts.
//
// The input type (0..9) decides which characters a keystroke may bring in (the owner, as
// the field's delegate, forwards its should-change callback to formatTextField and returns
// the answer), how the text is cleaned, limited and grouped with spaces after each change
// (types 2..9, on the editing-changed event), and for phone numbers the hint handed to the
// input block. The caret keeps its place while spaces come and go.
//
//  type  use                     keystroke              max  spaces before index
//  0     free text               anything               -    -
//  1     holder's name           no digit, no blank     -    -
//  2     mobile number           digits (blanks dropped) 11  3, 7
//  3     debit-card number       digits                 19   every 4
//  4     ID-card number          digits and "X"         18   6, 14
//  5     amount                  amount, 2 decimals     12   -
//  6     slider amount           amount, 2 decimals      9   -
//  7     whole number            digits                  8   -
//  8     credit-card number      digits                 16   every 4
//  9     repayment amount        amount, 2 decimals      8   -
//
// Guarantees:
//  - Main thread only. Offsets are UTF-16 units, as the platform field's.
//  - A change that makes the cleaned text longer than the maximum is undone: the text and
//    selection of the last accepted keystroke come back.
//  - While an input method composes (marked text), the field is not reformatted; the
//    committed text is checked and formatted like a keystroke.
//  - Paste is never offered; select and select-all always are.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/TextField.h"

using QVTextFieldType = long;

class QVTextField : public platform::ui::TextField {
  public:
    using InputBlock = std::function<void(const std::string&)>;

    using platform::ui::TextField::TextField;

    QVTextFieldType textFieldType() const { return textFieldType_; }
    // Types 2..9 attach the formatter to the editing-changed event (once).
    void setTextFieldType(QVTextFieldType type);
    const InputBlock& textFieldInputBlock() const { return textFieldInputBlock_; }
    void setTextFieldInputBlock(InputBlock block) { textFieldInputBlock_ = std::move(block); }

    // The keystroke check for the field's type. A yes for types 2..9 stores the text and
    // selection as they stand (the snapshot an overflowing change goes back to).
    bool formatTextField(platform::ui::TextField& textField,
                         platform::ui::TextRange shouldChangeCharactersInRange,
                         const std::string& replacementString);
    // The amount rule with the given number of decimals. Limits are judged as if the
    // replacement were appended (a field with its decimals complete takes no digit, even
    // before the point), and on the text as it will stand, where the caret is: one point
    // at most, never more decimals than allowed. A point may lead ahead of digits, never
    // stand alone.
    bool isValidAboutInputText(platform::ui::TextField& textField,
                               platform::ui::TextRange shouldChangeCharactersInRange,
                               const std::string& replacementString, int decimalNumber);
    // Keeps ASCII digits, "X" and "."; the caret offset drops with each character removed
    // before it.
    std::string removeNonDigits(const std::string& string, std::size_t& andPreserveCursorPosition);
    // Inserts the type's grouping spaces; the caret offset grows with each space before it.
    std::string insertSpacesIntoString(const std::string& string,
                                       std::size_t& andPreserveCursorPosition);
    // The formatter (editing changed).
    void handleFormatTextFieldEvent(platform::ui::Control& sender);
    // Calls the input block with the text, when one is set.
    void handleTextFieldInputEvent(const std::string& text);

    // Edit-menu actions by selector name ("paste:", "select:", "selectAll:", "copy:",
    // "cut:"): paste never, select and select-all always, copy and cut with a selection
    // of a field that is not secure.
    bool canPerformAction(const std::string& action, const void* withSender) const;

    // The snapshot of the last accepted keystroke (nullopt before the first).
    const std::optional<std::string>& previousTextFieldContent() const {
        return previousTextFieldContent_;
    }
    const std::optional<platform::ui::TextRange>& previousSelection() const {
        return previousSelection_;
    }

    // Largest cleaned length of a type (0: no limit).
    static std::size_t maximumLengthForType(QVTextFieldType type);

  private:
    void storeSnapshot(platform::ui::TextField& textField);
    bool spaceBeforeIndex(std::size_t index) const;

    QVTextFieldType textFieldType_ = 0;
    InputBlock textFieldInputBlock_;
    std::optional<std::string> previousTextFieldContent_;
    std::optional<platform::ui::TextRange> previousSelection_;
    bool formatterAttached_ = false;
};
