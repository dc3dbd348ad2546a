/* The statuses that the LARK_* functions return. LARK_API_GetErrInfo gives the message that goes with a failure. */
#ifndef LARK_STATUS_H
#define LARK_STATUS_H

/** Success. */
#define LARK_OK 0

typedef enum LarkStatus {
    /* General */
    LARK_ERR_ALREADY_INITIALIZED = 1000, /**< the handle already holds a context */
    LARK_ERR_NULL_HANDLE = 1001,         /**< the handle is null */
    LARK_ERR_OUT_OF_MEMORY = 1002,       /**< memory could not be allocated */
    LARK_ERR_BAD_WORK_DIR = 1003,        /**< the work directory is missing or empty */
    LARK_ERR_BAD_ARGUMENT = 1004,        /**< an argument is missing or invalid */
    LARK_ERR_BUFFER_TOO_SMALL = 1005,    /**< a result does not fit its buffer */
    LARK_ERR_NO_ERROR_INFO = 1006,       /**< no error message is stored */
    LARK_ERR_NOT_SUPPORTED = 1013,       /**< this edition does not offer the operation */
    LARK_ERR_TIMEOUT = 1017,             /**< a server did not answer in time */
    LARK_ERR_PATH_TOO_LONG = 1025,       /**< a file path is too long */
    LARK_ERR_NO_DATA = 1027,             /**< the requested data does not exist */

    /* Certificates, paths and revocation */
    LARK_ERR_BAD_CERT = 1500,               /**< a certificate is malformed */
    LARK_ERR_CERT_NOT_LOADED = 1501,        /**< no certificate is loaded */
    LARK_ERR_NO_EXTENSION = 1502,           /**< the certificate lacks the requested extension */
    LARK_ERR_NO_CRL_DP = 1503,              /**< the certificate has no CRL distribution points */
    LARK_ERR_BAD_CRL_DP = 1504,             /**< the CRL distribution points are malformed */
    LARK_ERR_PATH_BUILD = 1506,             /**< no certification path could be composed */
    LARK_ERR_NO_TRUSTED_ROOTS = 1507,       /**< no trusted root has been given */
    LARK_ERR_BAD_TRUSTED_ROOTS = 1508,      /**< the list of trusted roots is malformed */
    LARK_ERR_CTL_REPLAYED = 1510,           /**< a trust list is older than one already seen from its signer */
    LARK_ERR_UNTRUSTED_ROOT = 1511,         /**< the path ends in a root that is not trusted */
    LARK_ERR_BAD_CTL = 1512,                /**< a trust list is malformed or made for another use */
    LARK_ERR_CTL_NOT_YET_VALID = 1513,      /**< a trust list was issued in the future */
    LARK_ERR_CTL_EXPIRED = 1514,            /**< a trust list is past its next update */
    LARK_ERR_CTL_NO_SIGNER = 1515,          /**< a trust list lacks its signer's certificate */
    LARK_ERR_CTL_UNTRUSTED = 1516,          /**< a trust list does not come from a trusted root */
    LARK_ERR_PATH_INVALID = 1517,           /**< path validation failed */
    LARK_ERR_VALIDITY_PERIOD = 1518,        /**< a certificate is outside, or near the end of, its validity */
    LARK_ERR_PATH_KEY_USAGE = 1519,         /**< the path fails the key-usage check */
    LARK_ERR_PATH_BASIC_CONSTRAINTS = 1520, /**< the path violates basic constraints */
    LARK_ERR_PATH_NAME_CONSTRAINTS = 1521,  /**< the path violates name constraints */
    LARK_ERR_PATH_POLICY = 1522,            /**< the path fails the policy check */
    LARK_ERR_CERT_ON_HOLD = 1524,           /**< the certificate is suspended */
    LARK_ERR_CERT_REVOKED = 1525,           /**< the certificate is revoked */
    LARK_ERR_CERT_STATUS_UNKNOWN = 1526,    /**< the responder does not know it, or a CRL covers only some reasons */
    LARK_ERR_OCSP_CONNECT = 1527,           /**< the OCSP responder cannot be reached */
    LARK_ERR_OCSP_SEND = 1528,              /**< the OCSP request could not be sent */
    LARK_ERR_OCSP_RECEIVE = 1529,           /**< the OCSP response could not be received */
    LARK_ERR_BAD_CRL = 1530,                /**< a CRL is malformed or does not verify */
    LARK_ERR_CRL_NOT_YET_VALID = 1531,      /**< a CRL was issued in the future */
    LARK_ERR_CRL_EXPIRED = 1532,            /**< a CRL is past its next update */
    LARK_ERR_OCSP_MAKE_REQUEST = 1533,      /**< the OCSP request could not be built */
    LARK_ERR_OCSP_BAD_RESPONSE = 1534,      /**< the OCSP response is malformed or lacks the answer */
    LARK_ERR_OCSP_REJECTED = 1535,          /**< the OCSP responder refused the request */
    LARK_ERR_NONCE_MISMATCH = 1536,         /**< an OCSP or time-stamp response answers another request */
    LARK_ERR_MAKE_CA_PUBS = 1537,           /**< the list of CA certificates could not be built */
    LARK_ERR_PATH_INCOMPLETE = 1538,        /**< the issuers up to a root could not be obtained */
    LARK_ERR_NO_OCSP_URL = 1539,            /**< no OCSP responder is known for the certificate */
    LARK_ERR_CERT_EXPIRED = 1540,           /**< the certificate has expired */
    LARK_ERR_CRL_UNAVAILABLE = 1542,        /**< the verification service could not obtain a CRL */
    LARK_ERR_BAD_CA_PUBS = 1543,            /**< a list of CA certificates is malformed */

    /* Private keys */
    LARK_ERR_BAD_PRIVATE_KEY = 2000,    /**< a private key is malformed */
    LARK_ERR_BAD_ENCRYPTED_KEY = 2001,  /**< an encrypted private key is malformed */
    LARK_ERR_KEY_ENCRYPT = 2002,        /**< the private key could not be encrypted */
    LARK_ERR_KEY_PAIR_MISMATCH = 2003,  /**< the private key does not belong to the certificate */
    LARK_ERR_WRONG_KEY_PASSWORD = 2004, /**< the password does not open the private key */

    /* Identity-verification service (IVS) */
    LARK_ERR_IVS_CONNECT = 2100,             /**< the service cannot be reached */
    LARK_ERR_IVS_SEND = 2101,                /**< the request could not be sent */
    LARK_ERR_IVS_RECEIVE = 2102,             /**< the response could not be received */
    LARK_ERR_IVS_BAD_RESPONSE = 2103,        /**< the response is malformed or does not verify */
    LARK_ERR_IVS_UNSUPPORTED_PKI = 2104,     /**< the service checks no identities for the certificate's PKI */
    LARK_ERR_IVS_INTERNAL = 2105,            /**< the service reports an internal error */
    LARK_ERR_IVS_REQUESTER_REVOKED = 2106,   /**< the requester's certificate is revoked */
    LARK_ERR_IVS_REQUESTER_UNTRUSTED = 2107, /**< the requester's certificate is not trusted */
    LARK_ERR_IVS_NOT_AUTHORIZED = 2109,      /**< the requester may not use the service */
    LARK_ERR_IVS_BAD_REQUEST = 2110,         /**< the service finds the request malformed */
    LARK_ERR_IVS_UNKNOWN_CODE = 2111,        /**< the service answered with an unknown code */
    LARK_ERR_IVS_NO_KM_CERT = 2115,          /**< the service's encryption certificate could not be obtained */
    LARK_ERR_IVS_NO_SIGN_CERT = 2116,        /**< the service's signing certificate could not be obtained */
    LARK_ERR_IVS_UNTRUSTED_SIGNER = 2117,    /**< the response is signed with another certificate */

    /* Storage media */
    LARK_ERR_FILE_READ = 2500,             /**< a file could not be read */
    LARK_ERR_FILE_WRITE = 2501,            /**< a file could not be written */
    LARK_ERR_FILE_EMPTY = 2502,            /**< a file or stored object is empty */
    LARK_ERR_CERT_WRITE = 2503,            /**< the certificate could not be stored */
    LARK_ERR_CERT_READ = 2504,             /**< the certificate could not be read */
    LARK_ERR_CERT_DELETE = 2505,           /**< the certificate could not be deleted */
    LARK_ERR_KEY_WRITE = 2506,             /**< the private key could not be stored */
    LARK_ERR_KEY_READ = 2507,              /**< the private key could not be read */
    LARK_ERR_KEY_DELETE = 2508,            /**< the private key could not be deleted */
    LARK_ERR_MODULE_ALREADY_LOADED = 2509, /**< a module is already loaded */
    LARK_ERR_MODULE_LOAD = 2510,           /**< the module could not be loaded */
    LARK_ERR_MODULE_UNLOAD = 2511,         /**< the module could not be released */
    LARK_ERR_MODULE_NO_FUNCTION = 2512,    /**< the module lacks an entry point */
    LARK_ERR_MODULE_NOT_LOADED = 2513,     /**< no module is loaded */
    LARK_ERR_NO_CARD = 2514,               /**< no card or token is inserted */
    LARK_ERR_WRONG_CARD_PIN = 2515,        /**< the card refuses the PIN */
    LARK_ERR_NO_KEY_ID = 2516,             /**< no key identifier is set for the object to store */
    LARK_ERR_VID_RANDOM_WRITE = 2518,      /**< the identity random could not be stored */
    LARK_ERR_VID_RANDOM_READ = 2519,       /**< the identity random could not be read */
    LARK_ERR_VID_RANDOM_DELETE = 2520,     /**< the identity random could not be deleted */

    /* CMS messages */
    LARK_ERR_NOT_SIGNING_CERT = 3000,      /**< the certificate is not for signing */
    LARK_ERR_NOT_ENCRYPTION_CERT = 3001,   /**< the certificate is not for encryption */
    LARK_ERR_MAKE_SIGNED_DATA = 3002,      /**< the SignedData could not be built */
    LARK_ERR_BAD_SIGNED_DATA = 3003,       /**< the SignedData is malformed */
    LARK_ERR_BAD_TIME = 3004,              /**< a time text is malformed or out of range */
    LARK_ERR_NO_SIGNER_CERT = 3005,        /**< the signer's certificate is missing */
    LARK_ERR_MAKE_ENVELOPED_DATA = 3006,   /**< the EnvelopedData could not be built */
    LARK_ERR_BAD_ENVELOPED_DATA = 3007,    /**< the EnvelopedData is malformed or cannot be opened */
    LARK_ERR_BAD_RECIPIENT_SET = 3008,     /**< the set of recipient certificates is malformed */
    LARK_ERR_BAD_CERT_IN_SET = 3009,       /**< a certificate of a set is unusable */
    LARK_ERR_MAKE_SIGNED_ENVELOPED = 3010, /**< the SignedAndEnvelopedData could not be built */
    LARK_ERR_BAD_SIGNED_ENVELOPED = 3011,  /**< the SignedAndEnvelopedData is malformed or cannot be opened */
    LARK_ERR_BAD_SIGNER_INFOS = 3012,      /**< the signer records kept in the handle are malformed */
    LARK_ERR_NOT_A_RECIPIENT = 3013,       /**< the message is not addressed to the certificate */
    LARK_ERR_SPLIT_SIGNING = 3014,         /**< a step of two-step signing failed */
    LARK_ERR_NO_TBS_DATA = 3015,           /**< the data to be signed has not been made yet */
    LARK_ERR_MAKE_ENCRYPTED_DATA = 3016,   /**< the EncryptedData could not be built */
    LARK_ERR_BAD_ENCRYPTED_DATA = 3017,    /**< the EncryptedData is malformed or cannot be opened */
    LARK_ERR_NO_RECIPIENT_INFOS = 3021,    /**< the recipients have not been counted yet */
    LARK_ERR_BAD_RECIPIENT_INFOS = 3022,   /**< the recipient records kept in the handle are malformed */

    /* Virtual identifiers (VID) */
    LARK_ERR_NO_VID_RANDOM = 3500, /**< the private key carries no identity random */
    LARK_ERR_NO_VID = 3501,        /**< the certificate carries no virtual identifier */
    LARK_ERR_VID_MISMATCH = 3502,  /**< the identification number is not the certificate holder's */

    /* Certificate management (CMP) */
    LARK_ERR_CMP_MAKE_GENM = 4000,        /**< the general message could not be built */
    LARK_ERR_CMP_BAD_GENP = 4001,         /**< the general response is invalid */
    LARK_ERR_CMP_MAKE_IR = 4002,          /**< the initialisation request could not be built */
    LARK_ERR_CMP_BAD_IP = 4003,           /**< the initialisation response is invalid */
    LARK_ERR_CMP_MAKE_KUR = 4004,         /**< the key-update request could not be built */
    LARK_ERR_CMP_BAD_KUP = 4005,          /**< the key-update response is invalid */
    LARK_ERR_CMP_MAKE_RR = 4006,          /**< the revocation request could not be built */
    LARK_ERR_CMP_BAD_RP = 4007,           /**< the revocation response is invalid */
    LARK_ERR_CMP_MAKE_CONF = 4008,        /**< the confirmation could not be built */
    LARK_ERR_CMP_CONNECT = 4009,          /**< the CA cannot be reached */
    LARK_ERR_CMP_SEND = 4010,             /**< a message could not be sent */
    LARK_ERR_CMP_RECEIVE = 4011,          /**< a message could not be received */
    LARK_ERR_CMP_REJECTED = 4012,         /**< the CA refused the request */
    LARK_ERR_CMP_SPECIAL_CERT = 4013,     /**< a certificate for neither signing nor encryption was issued */
    LARK_ERR_CMP_MAKE_KRR = 4014,         /**< the key-recovery request could not be built */
    LARK_ERR_CMP_BAD_KRP = 4015,          /**< the key-recovery response is invalid */
    LARK_ERR_MAKE_PUBLIC_KEY_INFO = 4016, /**< a token's public key could not be encoded */
    LARK_ERR_CMP_MAKE_POP = 4017,         /**< the proof of possession could not be built */
    LARK_ERR_CMP_UNTRUSTED_ANSWER = 4018, /**< a renewal's or revocation's answer is not signed by a trusted CA */
    LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT = 4019, /**< the certificate for the identity data is not the CA's */
    LARK_ERR_CMP_ISSUED_NOT_STORED = 4020,       /**< the CA issued and was told so, but the token could not keep it */

    /* PKCS#12 files */
    LARK_ERR_PFX_EXPORT = 4500,         /**< the file could not be built */
    LARK_ERR_PFX_IMPORT = 4501,         /**< the file is malformed or holds more pairs than asked for */
    LARK_ERR_PFX_BAD_CERT_SET = 4502,   /**< the set of certificates is malformed */
    LARK_ERR_PFX_BAD_KEY_SET = 4503,    /**< the set of private keys is malformed */
    LARK_ERR_PFX_COUNT_MISMATCH = 4504, /**< certificates and keys differ in number */
    LARK_ERR_PFX_WRONG_PASSWORD = 4505, /**< the password does not open the file */

    /* Algorithms */
    LARK_ERR_UNSUPPORTED_CIPHER = 5000,        /**< the symmetric cipher is not supported */
    LARK_ERR_RANDOM = 5001,                    /**< random bytes could not be generated */
    LARK_ERR_BAD_KEY_LENGTH = 5002,            /**< the key's length does not suit the cipher */
    LARK_ERR_BAD_IV_LENGTH = 5003,             /**< the IV's length does not suit the cipher */
    LARK_ERR_NO_SESSION_KEY = 5004,            /**< no session key and IV are set */
    LARK_ERR_ENCRYPT = 5005,                   /**< encryption failed */
    LARK_ERR_DECRYPT = 5006,                   /**< decryption failed */
    LARK_ERR_UNSUPPORTED_HASH = 5007,          /**< the hash algorithm is not supported */
    LARK_ERR_SIGN = 5008,                      /**< the signature could not be made */
    LARK_ERR_BAD_SIGNATURE = 5009,             /**< the signature does not verify */
    LARK_ERR_DIGEST = 5010,                    /**< the digest could not be computed */
    LARK_ERR_UNSUPPORTED_MAC = 5011,           /**< the MAC algorithm is not supported */
    LARK_ERR_MAKE_MAC = 5012,                  /**< the MAC could not be computed */
    LARK_ERR_BAD_MAC = 5013,                   /**< the MAC does not verify */
    LARK_ERR_UNSUPPORTED_KEY_TYPE = 5014,      /**< the key type is neither private nor public */
    LARK_ERR_GENERATE_KEY = 5015,              /**< a symmetric key could not be generated */
    LARK_ERR_UNSUPPORTED_KEY_ALGORITHM = 5016, /**< the public-key algorithm is not supported */
    LARK_ERR_WRONG_RECIPIENT_KEY = 5017,       /**< the private key does not decrypt the content key */
    LARK_ERR_GENERATE_KEY_PAIR = 5018,         /**< the key pair could not be generated */
    LARK_ERR_BAD_PUBLIC_KEY = 5019,            /**< a key to import is malformed */
    LARK_ERR_NOT_RSA_KEY = 5021,               /**< the operation needs an RSA key */

    /* Base64 and PEM */
    LARK_ERR_BASE64_ENCODE = 5500, /**< Base64 encoding failed */
    LARK_ERR_BASE64_DECODE = 5501, /**< Base64 decoding failed */
    LARK_ERR_PEM_ENCODE = 5502,    /**< PEM encoding failed */
    LARK_ERR_PEM_DECODE = 5503,    /**< PEM decoding failed */

    /* Directories */
    LARK_ERR_BAD_URL = 6000,               /**< the URL is malformed */
    LARK_ERR_UNSUPPORTED_PROTOCOL = 6001,  /**< the service cannot use the URL's scheme */
    LARK_ERR_LDAP_INIT = 6002,             /**< the LDAP session could not be set up */
    LARK_ERR_LDAP_SET_OPTION = 6004,       /**< an LDAP option could not be set */
    LARK_ERR_LDAP_SEARCH = 6005,           /**< the LDAP search failed or timed out */
    LARK_ERR_LDAP_NO_ENTRY = 6006,         /**< the LDAP search found no entry */
    LARK_ERR_LDAP_NO_VALUES = 6007,        /**< the LDAP attribute has no values */
    LARK_ERR_LDAP_NO_DATA = 6008,          /**< the LDAP entry does not hold the data */
    LARK_ERR_UNSUPPORTED_DATA_KIND = 6009, /**< the kind of data is not supported */
    LARK_ERR_CRL_FETCH = 6010,             /**< no distribution point delivered a CRL */
    LARK_ERR_HTTP_CONNECT = 6011,          /**< the HTTP server cannot be reached */
    LARK_ERR_HTTP_SEND = 6012,             /**< the HTTP request could not be sent */
    LARK_ERR_HTTP_RECEIVE = 6013,          /**< the HTTP response could not be received */
    LARK_ERR_HTTP_BAD_PEM = 6014,          /**< the HTTP server delivered malformed PEM */
    LARK_ERR_NO_DIRECTORY_URL = 6017,      /**< no directory address is known for the issuer */
    LARK_ERR_ISSUER_NOT_FOUND = 6018,      /**< the directory holds no valid issuer certificate */
    LARK_ERR_HTTP_NO_DATA = 6019,          /**< the HTTP server does not have the data */

    /* Utilities */
    LARK_ERR_UNKNOWN_CERT_TYPE = 7000,  /**< the certificate is of an unknown type */
    LARK_ERR_BAD_OBJECT_SET = 7500,     /**< an object set is malformed */
    LARK_ERR_MAKE_OBJECT_SET = 7501,    /**< the object set could not be built */
    LARK_ERR_INDEX_OUT_OF_RANGE = 7502, /**< an index lies past the end of its list */
    LARK_ERR_DN_MISMATCH = 7503,        /**< the distinguished names differ */

    /* PKCS#11 tokens */
    LARK_ERR_TOKEN_INIT = 8000,           /**< the token could not be initialised */
    LARK_ERR_TOKEN_SLOT_LIST = 8001,      /**< the slots could not be listed */
    LARK_ERR_CRYPTOKI_INIT = 8002,        /**< the module could not be initialised */
    LARK_ERR_TOKEN_OPEN_SESSION = 8003,   /**< the session could not be opened */
    LARK_ERR_TOKEN_CLOSE_SESSION = 8004,  /**< the session could not be closed */
    LARK_ERR_TOKEN_SO_LOGIN = 8005,       /**< the security officer's login failed */
    LARK_ERR_TOKEN_LOGIN = 8006,          /**< the user's login failed */
    LARK_ERR_TOKEN_INIT_PIN = 8007,       /**< the user's PIN could not be initialised */
    LARK_ERR_TOKEN_LOGOUT = 8008,         /**< the logout failed */
    LARK_ERR_CRYPTOKI_FINALIZE = 8009,    /**< the module could not be finalised */
    LARK_ERR_TOKEN_CHANGE_PIN = 8010,     /**< the PIN could not be changed */
    LARK_ERR_TOKEN_FIND_INIT = 8011,      /**< an object search could not be started */
    LARK_ERR_TOKEN_FIND = 8012,           /**< an object search failed */
    LARK_ERR_TOKEN_GET_ATTRIBUTE = 8013,  /**< an object's attributes could not be read */
    LARK_ERR_TOKEN_SET_ATTRIBUTE = 8014,  /**< an object's attributes could not be changed */
    LARK_ERR_TOKEN_MAKE_KEY_ID = 8015,    /**< the key identifier could not be computed */
    LARK_ERR_TOKEN_DELETE_OBJECT = 8016,  /**< an object could not be deleted */
    LARK_ERR_TOKEN_UNWRAP_KEY = 8017,     /**< the private key could not be unwrapped on the token */
    LARK_ERR_TOKEN_CREATE_OBJECT = 8018,  /**< an object could not be stored */
    LARK_ERR_TOKEN_NO_OBJECT = 8019,      /**< the token does not hold the object */
    LARK_ERR_TOKEN_KEY_ID_EXISTS = 8020,  /**< the key identifier is already in use */
    LARK_ERR_TOKEN_NO_SESSION = 8021,     /**< no session is open */
    LARK_ERR_BAD_DRIVER_INFO = 8022,      /**< the signed driver information is invalid */
    LARK_ERR_DRIVER_INTEGRITY = 8023,     /**< a driver file fails its integrity check */
    LARK_ERR_TOKEN_NOT_LOGGED_IN = 8024,  /**< the user is not logged in */
    LARK_ERR_TOKEN_WRONG_PIN = 8025,      /**< the token refuses the PIN */
    LARK_ERR_DRIVER_NOT_LISTED = 8026,    /**< the driver information does not name a file */
    LARK_ERR_CRYPTOKI_NOT_READY = 8027,   /**< the slots have not been listed, nor a session opened */
    LARK_ERR_TOKEN_GET_INFO = 8028,       /**< the token's description could not be read */
    LARK_ERR_DRIVER_FILES_MISSING = 8029, /**< fewer files were given than the driver information lists */
    LARK_ERR_TOKEN_BAD_KEY_USAGE = 8030,  /**< the algorithm does not suit the key's purpose */

    /* Time-stamping */
    LARK_ERR_TSP_MAKE_REQUEST = 8500,     /**< the request could not be built */
    LARK_ERR_TSP_CONNECT = 8501,          /**< the authority cannot be reached */
    LARK_ERR_TSP_SEND = 8502,             /**< the request could not be sent */
    LARK_ERR_TSP_RECEIVE = 8503,          /**< the response could not be received */
    LARK_ERR_TSP_BAD_RESPONSE = 8504,     /**< the response is malformed */
    LARK_ERR_TSP_REJECTED = 8505,         /**< the authority refused the request */
    LARK_ERR_TSP_IMPRINT_MISMATCH = 8506, /**< the token stamps another message */
    LARK_ERR_TSP_POLICY_MISMATCH = 8507,  /**< the token was issued under another policy */
    LARK_ERR_TSP_BAD_TOKEN = 8508,        /**< the token is malformed or does not verify */
    LARK_ERR_TSP_NO_TSA_CERT = 8509       /**< the token lacks the authority's certificate */
} LarkStatus;

#endif /* LARK_STATUS_H */
