#pragma once

// Made-up samples that screens show and that are also keys of the Urdu table, so the screen and the
// table must use the very same text.
namespace SampleTexts {

// Hint of the account-title field of a digital account.
inline constexpr char accountTitleHint[] = "e.g. Ahmed Raza";
// Hint of the label of a held sale.
inline constexpr char holdLabelHint[] = "e.g. Table 5 / Ahmed";
// The code screen's notice, with the fixed sample address it shows to every user.
inline constexpr char otpSentNotice[] = "OTP sent to your Email Address ending ******ab@example.com";

} // namespace SampleTexts
