// The field kinds, one per engine field type (see TField::Make). Private to
// the data layer: callers use the TField interface.
#pragma once

#include <string>

#include "data/fields/Fields.h"

namespace data::fields {

class StringField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

class IntegerField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

// Floating point and fixed-point decimal: the same text, different keys.
class NumberField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

class DateField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

class TimeField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

class DateTimeField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

class BooleanField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

class MemoField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

// Binary: "(Binary)" when shown, hexadecimal digits when edited.
class BinaryField : public TField {
 public:
  using TField::TField;
  std::string TextOf(const engine::Value& v, bool display) const override;

 protected:
  engine::Value Convert(const std::string& text) const override;
};

// Any value as plain text, for values of an unexpected representation.
std::string PlainText(const engine::Value& v);
// A number as C's "%.15g" prints it in the "C" locale.
std::string PrintG(double v);

}  // namespace data::fields
