// Fields: one per column of an open table cursor, made afresh at every open
// from the table's own field list. A field reads and writes the value of its
// column in the cursor's current record and converts it to text and back.
#pragma once

#include <memory>
#include <string>

#include "data/fields/Value.h"

namespace data {

class TTable;

enum class TAlignment { Left, Right, Center };

class TField {
 public:
  TField(TTable* table, int index, const engine::FieldDef& def);
  virtual ~TField() = default;

  const std::string& FieldName() const { return def_.name; }
  engine::FieldType DataType() const { return def_.type; }
  int Size() const { return def_.size; }
  bool Required() const { return def_.required; }
  bool ReadOnly() const { return def_.readOnly; }
  int Index() const { return index_; }
  TTable* DataSet() const { return table_; }
  const engine::FieldDef& Def() const { return def_; }

  // Character kinds (fixed and variable character): the kinds with a size,
  // a length limit in field edits and incremental search in lookup lists.
  bool IsStringKind() const;
  TAlignment Alignment() const;  // numbers right, all else left
  // Keys accepted while typing (Part of the field rules): "all" for most.
  bool IsValidChar(char32_t c) const;
  // Not read-only and the cursor may be written.
  bool CanModify() const;

  // The value in the cursor's current record (Null when it holds none).
  const engine::Value& Value() const;
  bool IsNull() const { return Value().isNull(); }
  std::string DisplayText() const { return TextOf(Value(), true); }
  std::string EditText() const { return TextOf(Value(), false); }
  // The text of any value of this field's type (lookup lists show rows that
  // are not current).
  virtual std::string TextOf(const engine::Value& v, bool display) const = 0;

  // Writes a text: empty text stores null; otherwise converted by type, with
  // the messages of the field rules (EConvertError, no component name).
  // Fails in browse state and on read-only fields as the cursor says.
  void SetText(const std::string& text);
  void SetValue(const engine::Value& v);
  void Clear() { SetValue(engine::Value()); }
  // The conversion alone, without writing (throws the same messages).
  engine::Value Parse(const std::string& text) const;

  static std::unique_ptr<TField> Make(TTable* table, int index, const engine::FieldDef& def);

 protected:
  // Converts a text that is not empty (empty text is always null).
  virtual engine::Value Convert(const std::string& text) const = 0;

 private:
  TTable* table_;
  int index_;
  engine::FieldDef def_;
};

}  // namespace data
