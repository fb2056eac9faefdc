/*
 * Checks a variable that holds one value of a changing kind (boolean, integer, float, date-time,
 * string or empty) and converts it on reading. Most tests build a string variable with Str, apply
 * a conversion or operator, then look at both the resulting kind and the value. Operators store
 * their result in the left operand, so the order of calls within a test matters. Failed
 * conversions go through ConversionMessage, which turns the exception into comparable text.
 */
#include "foundation/Variables.h"

#include <gtest/gtest.h>

namespace {

// The name matters only where a conversion fails, because the error text ends with it.
std::unique_ptr<TVariable> Str(const std::string& text, const std::string& name = "v") {
    auto variable = std::make_unique<TVariable>(name);
    variable->SetAsString(text);
    return variable;
}

// Returns a fixed text when nothing is thrown, so a missing exception fails the caller's
// comparison with a readable message. Exceptions of other types pass through and fail the test.
std::string ConversionMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const EScriptException& error) {
        // The pointer form of the cast gives null on a mismatch instead of throwing, so a wrong
        // error type is reported and the message is still returned.
        EXPECT_NE(dynamic_cast<const TVariableError*>(&error.Error()), nullptr);
        return error.Message();
    }
    return "no exception";
}

TEST(Variables, EveryKindReadsAsEveryOther) {
    auto v = std::make_unique<TVariable>("v");
    EXPECT_TRUE(v->IsEmpty());
    EXPECT_FALSE(v->AsBoolean());
    EXPECT_EQ(v->AsInteger(), 0);
    EXPECT_EQ(v->AsString(), "");

    v->SetAsBoolean(true);
    EXPECT_EQ(v->AsString(), "1");
    EXPECT_EQ(v->AsInteger(), 1);
    EXPECT_EQ(v->AsFloat(), 1.0);
    // True reads as 1.0 as a float but as 0.0 as a date-time, so the two readings are not
    // interchangeable.
    EXPECT_EQ(v->AsDateTime(), 0.0);

    v->SetAsInteger(-42);
    EXPECT_EQ(v->AsString(), "-42");
    EXPECT_TRUE(v->AsBoolean());
    EXPECT_EQ(v->AsDateTime(), -42.0);

    v->SetAsDateTime(45000.75);
    EXPECT_EQ(v->AsFloat(), 45000.75);
    // The day fraction is rounded, not cut off: 45000.75 becomes 45001.
    EXPECT_EQ(v->AsInteger(), 45001);
    EXPECT_EQ(v->VarType(), TVarType::DateTime);
}

TEST(Variables, FloatsRoundHalvesToEvenAndWriteTheGeneralForm) {
    auto v = std::make_unique<TVariable>("v");
    // Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
    const std::pair<double, std::int32_t> rounding[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}};
    for (const auto& [value, expected] : rounding) {
        v->SetAsFloat(value);
        EXPECT_EQ(v->AsInteger(), expected) << value;
    }
    // Texts carry at most 15 significant digits, which hides binary noise: 0.1 + 0.2 is stored
    // slightly above 0.3 but prints as 0.3. The sixteen digits of 1234567890123456 no longer fit,
    // so it is rounded and takes an exponent.
    const std::pair<double, const char*> texts[] = {
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {1e20, "1E20"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0.0, "0"},
    };
    for (const auto& [value, expected] : texts) {
        v->SetAsFloat(value);
        EXPECT_EQ(v->AsString(), expected);
    }
    // 1e12 is beyond the 32-bit limit of 2147483647, and the read raises instead of wrapping.
    v->SetAsFloat(1e12);
    EXPECT_EQ(ConversionMessage([&] { v->AsInteger(); }), "Illegal type conversion on v");
}

TEST(Variables, StringsReadAsBooleansWithoutRaising) {
    // Number texts count as true when nonzero, and a leading blank is tolerated, so " 0" is still
    // false. Empty text is false, not an error.
    const std::pair<const char*, bool> cases[] = {
        {"yes", true}, {"2", true}, {"True", true},   {"y", true},  {"0", false},
        {"no", false}, {"", false}, {"false", false}, {"-1", true}, {" 0", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Str(text)->AsBoolean(), expected) << text;
    }
}

TEST(Variables, StringsReadAsNumbersOrRaiseWithTheName) {
    EXPECT_EQ(Str("12")->AsInteger(), 12);
    EXPECT_EQ(Str(" -7")->AsInteger(), -7);
    EXPECT_EQ(Str("$1F")->AsInteger(), 31);
    EXPECT_EQ(Str("1.5")->AsFloat(), 1.5);
    EXPECT_EQ(Str(" 2.5e1 ")->AsFloat(), 25.0);
    // Integer reading is stricter than float reading: a leading blank passes but the trailing one
    // in "1 " does not. Hexadecimal is taken with "$", not "0x", and 99999999999 exceeds 32 bits.
    for (const char* bad : {"1.5", "", "12x", "99999999999", "0x10", "1 "}) {
        EXPECT_EQ(ConversionMessage([&] { Str(bad, "count")->AsInteger(); }),
                  "Illegal type conversion on count")
            << bad;
    }
    for (const char* bad : {"1,5", "abc", "inf", "nan", ""}) {
        EXPECT_EQ(ConversionMessage([&] { Str(bad, "f")->AsFloat(); }),
                  "Illegal type conversion on f")
            << bad;
    }
}

TEST(Variables, DateTimesWriteAndReadTheSameText) {
    auto v = std::make_unique<TVariable>("when");
    // The whole part counts days and the fraction is the time: 8 * 3600 + 49 * 60 + 37 = 31777
    // seconds out of 86400.
    v->SetAsDateTime(34644 + 31777 / 86400.0); // 6 November 1994 08:49:37
    const std::string text = v->AsString();
    EXPECT_EQ(text, "1994-11-06 08:49:37");
    auto back = Str(text);
    EXPECT_NEAR(back->AsDateTime(), v->AsDateTime(), 1e-9);
    // Day 0 is 30 December 1899. For negative values the fraction still counts forward from
    // midnight: -1 is the 29th and .25 is 06:00, where plain subtraction would give 18:00 on the
    // 28th.
    v->SetAsDateTime(-1.25);
    EXPECT_EQ(v->AsString(), "1899-12-29 06:00:00");
    EXPECT_EQ(Str(v->AsString())->AsDateTime(), -1.25);
    // Repeated blanks, a one-digit hour and absent seconds are accepted, but the time itself is
    // required, as the next check shows.
    EXPECT_NEAR(Str("2024-02-29  7:05")->AsDateTime(), 45351 + 7 / 24.0 + 5 / 1440.0, 1e-9);
    EXPECT_EQ(ConversionMessage([] { Str("1994-11-06", "d")->AsDateTime(); }),
              "Illegal type conversion on d");
    EXPECT_EQ(ConversionMessage([] { Str("1994-13-06 08:00", "d")->AsDateTime(); }),
              "Illegal type conversion on d");
}

TEST(Variables, ChangesFireOnceAndKindsConvertInPlace) {
    auto v = std::make_unique<TVariable>("v");
    int changes = 0;
    v->OnChange = [&](TCustomVariable* sender) {
        EXPECT_EQ(sender, v.get());
        ++changes;
    };
    v->SetAsInteger(7);
    // Drops whatever the setup call counted, so the next expectation measures the conversion
    // alone.
    changes = 0;
    v->SetVarType(TVarType::String);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(v->VarType(), TVarType::String);
    EXPECT_EQ(v->AsString(), "7");

    TVariable source("s");
    source.SetAsFloat(2.5);
    changes = 0;
    v->Assign(source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(v->VarType(), TVarType::Float);
    v->Assign(TVariable("empty"));
    EXPECT_TRUE(v->IsEmpty());
    // Still counting from the reset before the first Assign: one change for the float and one for
    // the empty value.
    EXPECT_EQ(changes, 2);
}

TEST(Variables, MakeNumericPrefersIntegers) {
    // Integer is tried first and float is the fallback, so "2.5" ends as Float and "7" as Integer.
    auto a = Str("2.5");
    a->MakeNumeric();
    EXPECT_EQ(a->VarType(), TVarType::Float);
    EXPECT_EQ(a->AsFloat(), 2.5);
    auto b = Str("7");
    b->MakeNumeric();
    EXPECT_EQ(b->VarType(), TVarType::Integer);
    EXPECT_EQ(b->AsInteger(), 7);
    auto c = Str("seven", "c");
    EXPECT_EQ(ConversionMessage([&] { c->MakeNumeric(); }), "Illegal type conversion on c");
}

TEST(Variables, ArithmeticPicksFloatWhenEitherSideIsReal) {
    auto v = Str("1.5");
    TVariable two("two");
    two.SetAsInteger(2);
    v->Add(two);
    EXPECT_EQ(v->VarType(), TVarType::Float);
    EXPECT_EQ(v->AsFloat(), 3.5);

    // With two whole operands Divide stays in integers and drops the remainder: 7 / 2 gives 3.
    auto seven = Str("7");
    seven->Divide(two);
    EXPECT_EQ(seven->VarType(), TVarType::Integer);
    EXPECT_EQ(seven->AsInteger(), 3);

    TVariable big("big");
    // Integer addition wraps at 32 bits without raising: 2147483647 + 1 becomes -2147483648.
    big.SetAsInteger(2147483647);
    TVariable one("one");
    one.SetAsInteger(1);
    big.Add(one);
    EXPECT_EQ(big.AsInteger(), -2147483647 - 1);

    TVariable m("m");
    m.SetAsInteger(-7);
    // The remainder takes the sign of the left operand: -7 = 2 * -3 - 1.
    m.Mod(two);
    EXPECT_EQ(m.AsInteger(), -1);

    TVariable zero("zero");
    zero.SetAsInteger(0);
    EXPECT_THROW(m.IntDiv(zero), EDivByZero);
    EXPECT_THROW(m.Mod(zero), EDivByZero);
    TVariable f("f");
    f.SetAsFloat(1.5);
    // A float divided by zero raises too, instead of yielding infinity.
    EXPECT_THROW(f.Divide(zero), EDivByZero);
}

TEST(Variables, LogicalOperatorsAreBitwiseOnlyBetweenIntegers) {
    auto a = std::make_unique<TVariable>("a");
    auto b = std::make_unique<TVariable>("b");
    a->SetAsInteger(6);
    b->SetAsInteger(3);
    a->And(*b);
    EXPECT_EQ(a->VarType(), TVarType::Integer);
    EXPECT_EQ(a->AsInteger(), 2);
    // And has overwritten the left operand with 2, so 6 is set again. In bits, 110 and 011 give
    // 010 (2), while 110 xor 011 gives 101 (5).
    a->SetAsInteger(6);
    a->Xor(*b);
    EXPECT_EQ(a->AsInteger(), 5);

    auto yes = Str("yes");
    yes->And(*b);
    EXPECT_EQ(yes->VarType(), TVarType::Boolean);
    EXPECT_TRUE(yes->AsBoolean());
}

TEST(Variables, ComparisonsNumericOrByteWise) {
    using Operator = void (TCustomVariable::*)(TCustomVariable&);
    struct Case {
        const char* left;
        Operator op;
        const char* right;
        bool result;
    };
    // The plain operators compare numbers, so "7" equals "7.0". The Str forms compare bytes: "10"
    // sorts below "9" because '1' is below '9', and "B" (0x42) sorts below 0xC3, which holds only
    // if bytes are taken as unsigned.
    const Case cases[] = {
        {"10", &TCustomVariable::Greater, "9", true},
        {"10", &TCustomVariable::StrGreater, "9", false},
        {"2.5", &TCustomVariable::LessEqual, "2", false},
        {"7", &TCustomVariable::Equal, "7.0", true},
        {"3", &TCustomVariable::NotEqual, "4", true},
        {"3", &TCustomVariable::GreaterEqual, "3", true},
        {"-1", &TCustomVariable::Less, "0", true},
        {"B", &TCustomVariable::StrLess, "\xC3\xA9", true},
        {"abc", &TCustomVariable::StrEqual, "abc", true},
        {"abc", &TCustomVariable::StrNotEqual, "ABC", true},
        {"a", &TCustomVariable::StrGreaterEqual, "b", false},
        {"a", &TCustomVariable::StrLessEqual, "a", true},
    };
    for (const Case& c : cases) {
        // Both operands are built anew for each case, since a comparison replaces the left with
        // its Boolean result and may convert the right.
        auto left = Str(c.left);
        auto right = Str(c.right);
        ((*left).*c.op)(*right);
        EXPECT_EQ(left->VarType(), TVarType::Boolean);
        EXPECT_EQ(left->AsBoolean(), c.result) << c.left << " " << c.right;
    }
    // A numeric comparison leaves the other operand numeric as well.
    auto seven = Str("7");
    auto other = Str("7.5");
    seven->Less(*other);
    EXPECT_EQ(other->VarType(), TVarType::Float);

    auto text = Str("ab");
    TVariable one("one");
    one.SetAsInteger(1);
    text->Concat(one);
    EXPECT_EQ(text->AsString(), "ab1");
}

TEST(Variables, ListOwnsItsVariables) {
    TVarList list;
    list.Add("a")->SetAsInteger(1);
    list.Add("b");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->Name(), "b");
    // Deleting moves later entries down, so "b" goes from index 1 to index 0.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Name(), "b");
}

} // namespace
