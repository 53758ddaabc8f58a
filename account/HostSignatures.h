#pragma once
// Signatures of the account classes' host methods, written out as the host registry keys them.
namespace HostSig {
inline constexpr const char* V = "()V";
inline constexpr const char* S_V = "(Ljava/lang/String;)V";
inline constexpr const char* SS_V = "(Ljava/lang/String;Ljava/lang/String;)V";
inline constexpr const char* SSS_V = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
inline constexpr const char* SSSIZ_V = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IZ)V";
inline constexpr const char* SSSSI_V = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
} // namespace HostSig
