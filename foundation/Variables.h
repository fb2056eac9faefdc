#pragma once

#include "foundation/Classes2.h"
#include "foundation/DateTime.h"
#include "foundation/Errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The kind of value a variable holds.
enum class TVarType : std::uint8_t {
    Empty = 0,
    Boolean = 1,
    Integer = 2,
    Float = 3,
    DateTime = 4,
    String = 5,
};

// A named value of one kind that converts to the others on request and
// reports every change. The operators combine this variable with another and
// store the result here; they work only through the getters and setters, so
// any subclass gets them.
class TCustomVariable {
public:
    explicit TCustomVariable(std::string name = {}) : FName(std::move(name)) {}
    virtual ~TCustomVariable() = default;
    TCustomVariable(const TCustomVariable&) = delete;
    TCustomVariable& operator=(const TCustomVariable&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    TVarType VarType() const { return FVarType; }

    // Called after every assignment of a value or a kind.
    std::function<void(TCustomVariable* Sender)> OnChange;

    // The conversions from a string raise EScriptException "Illegal type
    // conversion on " + Name when the text cannot be read as that kind.
    virtual bool AsBoolean() const = 0;
    virtual TDateTime AsDateTime() const = 0;
    virtual double AsFloat() const = 0;
    virtual std::int32_t AsInteger() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual std::string AsString() const = 0;
    virtual void SetAsBoolean(bool value) = 0;
    virtual void SetAsDateTime(TDateTime value) = 0;
    virtual void SetAsFloat(double value) = 0;
    virtual void SetAsInteger(std::int32_t value) = 0;
    virtual void Clear() = 0;
    // Converts the value in place to `kind` (through that kind's getter).
    virtual void SetVarType(TVarType kind) = 0;
    virtual void SetAsString(std::string value) = 0;
    // Copies the value of `source` through the setter of its kind.
    virtual void Assign(const TCustomVariable& source) = 0;
    // A string becomes an integer, or else a float; other kinds stay.
    virtual void MakeNumeric() = 0;

    // Bitwise on two integers, else logical on the booleans.
    void Or(TCustomVariable& other);
    void And(TCustomVariable& other);
    void Xor(TCustomVariable& other);
    // Numeric comparisons; both operands are made numeric first.
    void Equal(TCustomVariable& other);
    void NotEqual(TCustomVariable& other);
    void Less(TCustomVariable& other);
    void Greater(TCustomVariable& other);
    void LessEqual(TCustomVariable& other);
    void GreaterEqual(TCustomVariable& other);
    // Arithmetic; both operands are made numeric first. Integer results wrap
    // around on overflow.
    void Add(TCustomVariable& other);
    void Subtract(TCustomVariable& other);
    void Multiply(TCustomVariable& other);
    void Divide(TCustomVariable& other);
    void IntDiv(TCustomVariable& other);
    void Mod(TCustomVariable& other);
    // Byte-wise comparisons of the texts.
    void StrEqual(TCustomVariable& other);
    void StrNotEqual(TCustomVariable& other);
    void StrLess(TCustomVariable& other);
    void StrGreater(TCustomVariable& other);
    void StrLessEqual(TCustomVariable& other);
    void StrGreaterEqual(TCustomVariable& other);
    void Concat(TCustomVariable& other);

protected:
    void SetKind(TVarType kind) { FVarType = kind; }
    void Changed();
    [[noreturn]] void ConversionError() const;

private:
    template <class Compare> void CompareNumbers(TCustomVariable& other, Compare compare);
    template <class Compare> void CompareTexts(const TCustomVariable& other, Compare compare);
    template <class Operation> void Calculate(TCustomVariable& other, Operation operation);
    bool EitherIsReal(const TCustomVariable& other) const;

    std::string FName;
    TVarType FVarType = TVarType::Empty;
};

class TVariable : public TCustomVariable {
public:
    using TCustomVariable::TCustomVariable;

    bool AsBoolean() const override;
    TDateTime AsDateTime() const override;
    double AsFloat() const override;
    std::int32_t AsInteger() const override;
    bool IsEmpty() const override { return VarType() == TVarType::Empty; }
    std::string AsString() const override;
    void SetAsBoolean(bool value) override;
    void SetAsDateTime(TDateTime value) override;
    void SetAsFloat(double value) override;
    void SetAsInteger(std::int32_t value) override;
    void Clear() override;
    void SetVarType(TVarType kind) override;
    void SetAsString(std::string value) override;
    void Assign(const TCustomVariable& source) override;
    void MakeNumeric() override;

private:
    bool FBoolean = false;
    std::int32_t FInteger = 0;
    double FFloat = 0.0;
    TDateTime FDateTime = 0.0;
    std::string FString;
};

// An owning list of variables.
class TVarList : public TObjectList<TVariable> {
public:
    TVarList() { SetCapacity(30); }

    using TObjectList<TVariable>::Add;
    // A new variable of that name, appended.
    TVariable* Add(std::string name);
};
